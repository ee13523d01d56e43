import { describe, expect, it } from "vitest";
import { GIF_MESSAGES as M } from "./messages";
import { openGif } from "./open";
import { makeGif } from "./test-gif";

describe("openGif", () => {
  const gif = () => new Blob([makeGif(2, 2, [{ width: 2, height: 2 }]) as BlobPart], { type: "image/gif" });

  it("gives one player per Blob and timing mode, also while the first is pending", async () => {
    const blob = gif();
    const first = openGif(blob);
    expect(openGif(blob)).toBe(first);
    const exact = openGif(blob, true);
    expect(exact).not.toBe(first);
    expect(await openGif(blob, true)).toBe(await exact);
    expect(await first).not.toBe(await exact);
    expect(await openGif(gif())).not.toBe(await first);
  });

  it("keeps a failure cached", async () => {
    const blob = new Blob([makeGif(1, 1, Array.from({ length: 601 }, () => ({ width: 1, height: 1 }))) as BlobPart]);
    const failed = openGif(blob);
    await expect(failed).rejects.toThrow(M.limits);
    expect(openGif(blob)).toBe(failed);
  });

  it("lets the decoder's own error through for a damaged file", async () => {
    await expect(openGif(new Blob(["not a gif"]))).rejects.toThrow("Invalid GIF 87a/89a header.");
  });
});
