import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../../engine/testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

const CHECKS = "/src/workspace/pixel-edits/testing/page-checks.ts";

function inPage<T>(name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    async ([path, name, args]) => {
      const checks = await (window as unknown as EngineWindow).load(path as string);
      return checks[name as string](...(args as unknown[]));
    },
    [CHECKS, name, args] as const,
  ) as Promise<T>;
}

const FAILED = "CutoutFailed: This cutout works best with a solid background and a distinct subject.";

describe("on-device pixel edits in the worker", () => {
  it("the lighting curve lifts grey levels as specified, read back from the PNG", async () => {
    expect(await inPage("enhanceLevels")).toEqual([0, 39, 74, 137, 195, 255]);
  });

  it.each([
    ["product", "cutout", { name: "product-cutout.png", alpha: [0, 0, 0, 0, 255, 0] }],
    ["border", "cutout", { name: "border-cutout.png", alpha: [0, 0, 0, 0, 255, 255] }],
    ["flat", "cutout", { error: FAILED }],
    ["busy", "cutout", { error: FAILED }],
    ["product", "enhance", { name: "product-enhance.png", alpha: [255, 255, 255, 255, 255, 255] }],
  ])("%s picture, %s", async (picture, kind, expected) => {
    const result = await inPage<Record<string, unknown>>("editPicture", picture, kind);
    expect(result).toMatchObject(expected);
    if (!("error" in expected)) expect(result).toMatchObject({ type: "image/png", width: 64, height: 48, progress: 1 });
  });
});

describe("size-target tests with the real encoders", () => {
  it("an opaque photo under a limit becomes JPEG below it; a transparent one becomes WebP", async () => {
    const opaque = await inPage<any>("sizeTest", "noise", 200, 150, { patch: {}, target: 40_000 });
    expect(opaque).toMatchObject({ format: "jpg", width: 200, height: 150 });
    expect(opaque.bytes).toBeLessThan(40_000);
    // JPEG steps run at once, so lower ones may finish before the fit is known: the result is
    // the first encode in ladder order that fits.
    expect(opaque.encodes.find((bytes: number) => bytes < 40_000)).toBe(opaque.bytes);
    const transparent = await inPage<any>("sizeTest", "transparent", 200, 150, { patch: {}, target: 40_000 });
    expect(transparent).toMatchObject({ format: "webp", patch: { format: "webp" } });
    expect(transparent.bytes).toBeLessThan(40_000);
  });

  it.each(["jpg", "webp"] as const)("%s: an encode of exactly the limit is not accepted", async (format) => {
    const result = await inPage<any>("sizeTest", "noise", 120, 90, { patch: { format }, target: "first" });
    expect(result.encodes[0]).toBeGreaterThan(result.bytes);
    expect(result.patch.quality).toBe(85);
  });

  it("a 300 KB PNG under 100 KB as PNG fails after a single encode", async () => {
    const result = await inPage<any>("sizeTest", "noise", 320, 320, { patch: { format: "png" }, target: 100_000 });
    expect(result.error).toBe("The test encodes missed the limit. Try a smaller width or a different format.");
    expect(result.encodes).toHaveLength(1);
    expect(result.encodes[0]).toBeGreaterThan(290_000);
  });

  it("1200 px wide without a limit encodes once at the current quality", async () => {
    const result = await inPage<any>(
      "sizeTest",
      "noise",
      1600,
      1200,
      { patch: { resizeMode: "width", width: 1200 } },
      { format: "jpg", quality: 60 },
    );
    expect(result).toMatchObject({
      width: 1200,
      height: 900,
      patch: { resizeMode: "width", width: 1200, quality: 60 },
    });
    expect(result.encodes).toHaveLength(1);
  });

  it("a batch whose first photo's settings change while the second encodes applies the second only", async () => {
    expect(await inPage("racedRun", "settings")).toEqual({
      applied: ["second"],
      problems: [
        { name: "noise.png", message: "Settings changed during testing. Run the request again to test this image." },
      ],
      message: "",
      summary: undefined,
    });
  });

  it("a batch whose selection changes while it encodes applies nothing", async () => {
    expect(await inPage("racedRun", "selection")).toEqual({
      applied: [],
      problems: [],
      message: "Selection changed. Run the request again to apply settings to the current selection.",
      summary: undefined,
    });
  });
});
