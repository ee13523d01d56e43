import { describe, expect, it, vi } from "vitest";
import { encoderQuality } from "../../engine/still/encoder-quality";
import type { ItemSettings } from "../../model/media-item";
import { heldItem } from "../test-support";
import { testSizeTarget, type SettingsRequest, type SizeTestDeps } from "./size-test";

/** An encoder whose sizes follow the quality it is given (bytes for each quality 1 to 100). */
function fakeDeps(sizeAt: (quality: number) => number, transparent = false) {
  const encodes: { format: string; quality: number; lossless: boolean }[] = [];
  const deps: SizeTestDeps = {
    hasTransparency: vi.fn(async () => transparent),
    renderFrame: vi.fn(async (_item, settings: ItemSettings) => ({ width: settings.width ?? 10, height: 7 })),
    encode: async (_frame, format, quality, lossless) => {
      const q =
        format === "webp" || format === "avif" ? Math.round(quality * 100) : Math.round((quality - 0.2) / 0.008);
      encodes.push({ format, quality: q, lossless });
      return sizeAt(q);
    },
    encoderQuality,
    release: vi.fn(),
  };
  return { deps, encodes };
}

const settings = (request: Partial<SettingsRequest> = {}): SettingsRequest => ({
  kind: "settings",
  patch: {},
  ...request,
});
const photo = (fields: Partial<ItemSettings> = {}) => {
  const item = heldItem("photo");
  item.settings = { ...item.settings, ...fields };
  return item;
};
const signal = new AbortController().signal;

describe("testSizeTarget", () => {
  it.each([
    ["an opaque photo", false, "jpg"],
    ["an image with a transparent pixel", true, "webp"],
  ])("under a limit without a format, %s (transparent: %s) becomes %s", async (_, transparent, format) => {
    const { deps, encodes } = fakeDeps((q) => q * 1000, transparent);
    const tested = await testSizeTarget(photo(), settings({ target: 80_000 }), signal, deps);
    expect(tested).toMatchObject({ format, bytes: 75_000, target: 80_000, patch: { format, quality: 75 } });
    expect(encodes.map((e) => e.quality)).toEqual([95, 85, 75]);
  });

  it("does not accept an encode of exactly the limit and tries the next lower quality", async () => {
    const { deps, encodes } = fakeDeps((q) => (q === 85 ? 250_000 : q * 3000));
    const tested = await testSizeTarget(photo(), settings({ target: 250_000, patch: { format: "jpg" } }), signal, deps);
    expect(encodes.map((e) => e.quality)).toEqual([95, 85, 75]);
    expect(tested.patch).toEqual({ format: "jpg", quality: 75 });
  });

  it.each([
    ["PNG", { format: "png" } as const, {}],
    ["lossless WebP", { format: "webp" } as const, { webpLossless: true }],
  ])("checks a limit on %s with a single encode and fails when it is missed", async (_, patch, fields) => {
    const { deps, encodes } = fakeDeps(() => 300_000);
    const test = testSizeTarget(photo(fields), settings({ target: 100_000, patch }), signal, deps);
    await expect(test).rejects.toThrow("The test encodes missed the limit. Try a smaller width or a different format.");
    expect(encodes).toHaveLength(1);
    expect(deps.release).toHaveBeenCalledTimes(1);
  });

  it("fails with the missed-limit message after the whole ladder", async () => {
    const { deps, encodes } = fakeDeps(() => 10_000);
    await expect(testSizeTarget(photo(), settings({ target: 5_000 }), signal, deps)).rejects.toThrow(
      /missed the limit/,
    );
    expect(encodes.map((e) => e.quality)).toEqual([95, 85, 75, 60, 45, 25, 1]);
  });

  it("without a limit encodes once at the current quality and carries it in the patch", async () => {
    const { deps, encodes } = fakeDeps((q) => q * 100);
    const request = settings({ patch: { resizeMode: "width", width: 1200 } });
    const tested = await testSizeTarget(photo({ format: "jpg", quality: 60 }), request, signal, deps);
    expect(encodes).toEqual([{ format: "jpg", quality: 60, lossless: false }]);
    expect(tested).toEqual({
      patch: { resizeMode: "width", width: 1200, quality: 60 },
      bytes: 6000,
      target: undefined,
      width: 1200,
      height: 7,
      format: "jpg",
    });
    expect(deps.hasTransparency).not.toHaveBeenCalled();
  });

  it.each([
    ["a limit below 1 byte", settings({ target: 0 }), {}, "Enter a positive size limit."],
    ["a GIF output", settings(), { format: "gif" }, "Choose JPEG, PNG, WebP, or AVIF for this draft."],
    ["an icon output", settings(), { format: "ico" }, "Choose JPEG, PNG, WebP, or AVIF for this draft."],
  ] as const)("refuses %s", async (_, request, fields, message) => {
    const { deps, encodes } = fakeDeps(() => 1);
    const item = photo(fields as Partial<ItemSettings>);
    await expect(testSizeTarget(item, { ...request, patch: {} }, signal, deps)).rejects.toThrow(message);
    expect(encodes).toEqual([]);
  });

  it("stops with the abort reason between encodes", async () => {
    const controller = new AbortController();
    const { deps, encodes } = fakeDeps((q) => {
      controller.abort(new DOMException("Cancelled", "AbortError"));
      return q * 1000;
    });
    const test = testSizeTarget(photo(), settings({ target: 1000 }), controller.signal, deps);
    await expect(test).rejects.toMatchObject({ name: "AbortError" });
    expect(encodes).toHaveLength(1);
  });
});
