import { describe, expect, it } from "vitest";
import { colorEditPixels, colorEditWeight, MAX_RGB_DISTANCE, type ColorEditInput } from "./color-edit";
import { STILL_MESSAGES as M } from "./messages";

const pixel = (r: number, g: number, b: number, a = 255) => Uint8ClampedArray.from([r, g, b, a]);
function edited(edit: ColorEditInput, ...px: number[][]): number[] {
  const data = Uint8ClampedArray.from(px.flat());
  colorEditPixels(data, edit);
  return [...data];
}

describe("colour-edit weight", () => {
  const T = 0.08 * MAX_RGB_DISTANCE; // default tolerance 8 %
  const F = 0.5 * MAX_RGB_DISTANCE; // feather 50 % = 220.8365
  it.each([
    ["at the tolerance", T, 8, 0, 1],
    ["just past the tolerance, no feather", T + 1e-9, 8, 0, 0],
    ["halfway through the feather", T + F / 2, 8, 50, 0.5],
    ["at the end of the feather", T + 220.8365, 8, 50, 0],
    ["past the feather", T + 300, 8, 50, 0],
  ])("%s", (_name, distance, tolerance, feather, weight) => {
    const g = colorEditWeight(distance, (tolerance / 100) * MAX_RGB_DISTANCE, (feather / 100) * MAX_RGB_DISTANCE);
    expect(g).toBeCloseTo(weight, 9);
  });
});

describe("colorEditPixels", () => {
  it("with tolerance 0 and feather 0 changes only the exact source colour", () => {
    const edit = { mode: "transparent", source: "#FF0000", tolerance: 0, feather: 0 };
    expect(edited(edit, [255, 0, 0, 255], [254, 0, 0, 255], [255, 0, 0, 0])).toEqual([
      255, 0, 0, 0, 254, 0, 0, 255, 255, 0, 0, 0,
    ]);
  });

  it("replaces with rounding, keeping alpha, and fades over the feather", () => {
    // Distance 100 from black, tolerance 0, feather 50 % (220.8365) → g = 0.54717.
    const edit = { mode: "replace", source: "#000000", replacement: "#ffffff", tolerance: 0, feather: 50 };
    expect(edited(edit, [100, 0, 0, 77])).toEqual([185, 140, 140, 77]); // 100·0.453 + 255·0.547 = 184.8
    expect(edited({ mode: "replace", source: "#000000" }, [0, 0, 0, 255])).toEqual([0, 0, 0, 255]); // default replacement black
  });

  it("fades alpha with the weight in transparent mode", () => {
    expect(edited({ mode: "transparent", source: "#000000", tolerance: 0, feather: 50 }, [100, 0, 0, 255])).toEqual([
      100, 0, 0, 115,
    ]);
  });

  it("does nothing without an edit or with mode none", () => {
    expect(edited({ mode: "none", source: "bad" }, [1, 2, 3, 4])).toEqual([1, 2, 3, 4]);
    const data = pixel(1, 2, 3);
    colorEditPixels(data, undefined);
    expect([...data]).toEqual([1, 2, 3, 255]);
  });

  it.each([
    ["a short source colour", { mode: "replace", source: "#fff" }, M.invalidColor],
    ["a bad replacement", { mode: "replace", source: "#ffffff", replacement: "red" }, M.invalidColor],
    ["tolerance above 100", { mode: "transparent", source: "#ffffff", tolerance: 101 }, M.toleranceRange],
    ["a negative feather", { mode: "transparent", source: "#ffffff", feather: -1 }, M.toleranceRange],
    ["a non-finite tolerance", { mode: "transparent", source: "#ffffff", tolerance: Number.NaN }, M.toleranceRange],
    ["an unknown mode", { mode: "blur", source: "#ffffff" }, M.unsupportedColorEdit],
  ])("refuses %s", (_name, edit, message) => {
    expect(() => colorEditPixels(pixel(1, 2, 3), edit as ColorEditInput)).toThrow(message);
  });

  it("checks the source colour before the replacement and the ranges", () => {
    expect(() =>
      colorEditPixels(pixel(0, 0, 0), { mode: "replace", source: "x", replacement: "y", tolerance: 500 }),
    ).toThrow(M.invalidColor);
  });

  it("an unknown mode passes over fully transparent pixels", () => {
    expect(edited({ mode: "blur", source: "#ffffff" }, [1, 1, 1, 0])).toEqual([1, 1, 1, 0]);
  });
});
