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

describe("testSizeTarget with several encodes at once", () => {
  const TARGET = 250_000;
  // Sizes that fall below the limit at 75 and rise above it again at 25: the first fit on the
  // ladder is taken even when a lower quality fits too or fails.
  const sizes: Record<number, number> = {
    95: 285_000,
    85: 255_000,
    75: 225_000,
    60: 100,
    45: 400_000,
    25: 300_000,
    1: 50,
  };

  /** Encodes that finish lowest quality first and fail at `failAt`; records how many ran at once. */
  function slottedDeps(slots: number, failAt?: number, sizeAt = (q: number) => sizes[q]!) {
    const { deps, encodes } = fakeDeps(sizeAt);
    const record = { running: 0, most: 0, signals: [] as AbortSignal[] };
    const measure = deps.encode;
    deps.encodeSlots = () => slots;
    deps.encode = async (frame, format, quality, lossless, signal) => {
      record.signals.push(signal);
      record.most = Math.max(record.most, ++record.running);
      await new Promise((resolve) => setTimeout(resolve, quality * 20));
      record.running--;
      const bytes = await measure(frame, format, quality, lossless, signal);
      if (encodes.at(-1)!.quality === failAt) throw new Error("Encoder broke.");
      return bytes;
    };
    return { deps, encodes, record };
  }

  it.each([1, 3, 7])("takes the first fitting quality of the ladder with %i encodes at once", async (slots) => {
    const { deps, record } = slottedDeps(slots, 25);
    const tested = await testSizeTarget(photo(), settings({ target: TARGET }), signal, deps);
    expect(tested).toMatchObject({ bytes: 225_000, patch: { format: "jpg", quality: 75 } });
    expect(record.most).toBeLessThanOrEqual(slots);
    // Nothing below the fit is still wanted once it is known.
    expect(record.signals.every((s) => s.aborted)).toBe(true);
    expect(deps.release).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a failure above the fit fails the test", 85, "Encoder broke."],
    ["a ladder that misses throughout fails after every quality", undefined, /missed the limit/],
  ])("%s", async (_, failAt, message) => {
    const { deps, encodes } = slottedDeps(4, failAt, failAt ? (q) => sizes[q]! : () => 10 * TARGET);
    await expect(testSizeTarget(photo(), settings({ target: TARGET }), signal, deps)).rejects.toThrow(message);
    if (!failAt) expect(encodes.map((e) => e.quality).sort((a, b) => b - a)).toEqual([95, 85, 75, 60, 45, 25, 1]);
    expect(deps.release).toHaveBeenCalledTimes(1);
  });

  it("stops with the abort reason while encodes run", async () => {
    const controller = new AbortController();
    const { deps, record } = slottedDeps(7);
    const test = testSizeTarget(photo(), settings({ target: TARGET }), controller.signal, deps);
    setTimeout(() => controller.abort(new DOMException("Cancelled", "AbortError")), 1);
    await expect(test).rejects.toMatchObject({ name: "AbortError", message: "Cancelled" });
    expect(record.signals.every((s) => s.aborted)).toBe(true);
  });
});
