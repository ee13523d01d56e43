import { describe, expect, it } from "vitest";
import { packageOf, renderInterfaceLicenses } from "./interface-licenses";

describe("interface licences", () => {
  it.each([
    ["/x/interface/node_modules/mediabunny/dist/modules/index.js", "mediabunny"],
    ["/x/node_modules/@jsquash/webp/encode.js?worker", "@jsquash/webp"],
    ["/x/node_modules/a/node_modules/@s/b/index.js", "@s/b"],
    ["/x/interface/src/app/main.ts", undefined],
  ])("%s belongs to %s", (id, name) => expect(packageOf(id)).toBe(name));

  it("names the codec texts first, then each package's notice in name order", () => {
    const text = renderInterfaceLicenses(
      [
        { name: "zeta", version: "1.0.0", license: "MIT", text: "Z text\n" },
        { name: "alpha", version: "2.1.0", license: "ISC", text: "A text" },
      ],
      ["libwebp-bsd.txt", "LAME-LGPL-2.0.txt"],
    );
    expect(text.indexOf("/codec-licenses/LAME-LGPL-2.0.txt")).toBeLessThan(
      text.indexOf("/codec-licenses/libwebp-bsd.txt"),
    );
    expect(text.indexOf("alpha 2.1.0 (ISC)")).toBeLessThan(text.indexOf("zeta 1.0.0 (MIT)"));
    expect(text).toContain("A text\n");
  });
});
