import { describe, expect, it } from "vitest";
import { lockToggle, methodChange, presetOptions, typedSide, type DimensionsView } from "./dimensions-model";

const view = (extra: Partial<DimensionsView> = {}): DimensionsView => ({
  fallback: { width: 1920, height: 1080, fit: "contain" },
  frame: { width: 1920, height: 1080, fit: "contain" },
  inputs: [],
  gif: false,
  maxSide: 1920,
  aspectLocked: true,
  ...extra,
});

describe("the dimensions panel", () => {
  it("offers presets from the items, adjusted to even or refused outside the limits", () => {
    const inputs = [
      { id: "a", name: "odd.mp4", width: 1921, height: 1080 },
      { id: "b", name: "huge.mp4", width: 4000, height: 3000 },
    ];
    const labels = presetOptions(view({ inputs }), "width").map(({ label, disabled }) => [label, disabled]);
    expect(labels).toEqual([
      ["1920 px — Recommended", false],
      ["1920 px — Match odd.mp4 width (adjusted from 1921 px)", false],
      ["4000 px — Match huge.mp4 width (outside output limits)", true],
    ]);
  });

  it.each([
    ["a fraction", 100.5, undefined],
    ["one pixel", 1, undefined],
    ["a locked width", 1000, { mode: "fit", width: 1000, height: 562 }],
  ])("ignores or takes %s", (_, value, expected) => {
    const next = typedSide(view(), "width", value);
    if (expected) expect(next).toMatchObject(expected);
    else expect(next).toBeUndefined();
  });

  it("keeps the ratio when the method changes under the lock, and drops it when the lock goes off", () => {
    const resize = { mode: "fit" as const, width: 1000, height: 500, aspectRatio: 2 };
    expect(methodChange(view({ frame: undefined, resize }), "fill")).toEqual({ ...resize, mode: "fill" });
    expect(methodChange(view({ resize }), "")).toBeUndefined();
    expect(lockToggle(view({ resize }))).toEqual({ locked: false, resize: { mode: "fit", width: 1920, height: 1080 } });
    const oneSide = view({ aspectLocked: false, resize: { mode: "width", width: 1280, height: 720 } });
    expect(lockToggle(oneSide)).toEqual({ locked: false, resize: { mode: "fit", width: 1920, height: 1080 } });
  });
});
