import { describe, expect, it } from "vitest";
import { cutoutPixels, enhancePixels, lightingCurve } from "./loops";

type Rgb = [number, number, number];

/** An opaque RGBA picture whose pixel colours come from `colour(x, y)`. */
function picture(width: number, height: number, colour: (x: number, y: number) => Rgb): Uint8ClampedArray {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      rgba.set([...colour(x, y), 255], (y * width + x) * 4);
    }
  return rgba;
}

const alphaAt = (rgba: Uint8ClampedArray, width: number, x: number, y: number) => rgba[(y * width + x) * 4 + 3];

/** The picture's alpha as rows of "." (cleared) and "#" (kept). */
function alphaMap(rgba: Uint8ClampedArray, width: number, height: number): string[] {
  return Array.from({ length: height }, (_, y) =>
    Array.from({ length: width }, (_, x) => (alphaAt(rgba, width, x, y) === 0 ? "." : "#")).join(""),
  );
}

describe("lighting curve", () => {
  it.each([
    [0, 0],
    [32, 39],
    [64, 74],
    [128, 137],
    [192, 195],
    [255, 255],
  ])("maps %i to %i", (value, lifted) => {
    expect(lightingCurve(value)).toBe(lifted);
  });

  it("changes red, green and blue of every pixel and leaves alpha as it was", () => {
    const rgba = new Uint8ClampedArray([32, 64, 128, 0, 192, 255, 0, 77, 128, 128, 128, 255]);
    const reports: number[] = [];
    enhancePixels(rgba, (fraction) => reports.push(fraction));
    expect([...rgba]).toEqual([39, 74, 137, 0, 195, 255, 0, 77, 137, 137, 137, 255]);
    expect(reports.at(-1)).toBe(1);
  });
});

const WHITE: Rgb = [255, 255, 255];
const RED: Rgb = [200, 20, 30];
const BLACK: Rgb = [0, 0, 0];

describe("cutout flood fill", () => {
  it("clears a uniform white background around a subject and keeps the subject", () => {
    const rgba = picture(8, 6, (x, y) => (x >= 2 && x <= 5 && y >= 2 && y <= 3 ? RED : WHITE));
    expect(cutoutPixels(rgba, 8, 6)).toBe(40);
    expect(alphaMap(rgba, 8, 6)).toEqual(["........", "........", "..####..", "..####..", "........", "........"]);
  });

  it("cuts a subject where it touches the border in the background's colour, not where it encloses it", () => {
    // A black block against the right border, with a white pixel on the border and one inside.
    const rgba = picture(8, 5, (x, y) => {
      if ((x === 7 && y === 2) || (x === 5 && y === 2)) return WHITE;
      return x >= 3 && y >= 1 && y <= 3 ? BLACK : WHITE;
    });
    cutoutPixels(rgba, 8, 5);
    expect(alphaMap(rgba, 8, 5)).toEqual(["........", "...#####", "...####.", "...#####", "........"]);
  });

  it("treats colours within distance 42 of the top-left pixel as background, and stops past it", () => {
    // Grey falling by one a column: 24 steps are 24·√3 ≈ 41.6 away, 25 steps 43.3.
    const rgba = picture(40, 3, (x) => [255 - x, 255 - x, 255 - x]);
    expect(cutoutPixels(rgba, 40, 3)).toBe(25 * 3);
    expect(alphaMap(rgba, 40, 3)[1]).toBe(".".repeat(25) + "#".repeat(15));
  });

  it("reads the colour as drawn, whatever the alpha, and examines each pixel once", () => {
    const rgba = picture(3, 3, () => WHITE);
    rgba[4 * 4 + 3] = 0; // the middle pixel already transparent: still white, still counted once
    expect(cutoutPixels(rgba, 3, 3)).toBe(9);
  });

  it.each([
    ["a flat frame", 20, 20, () => RED, 400],
    ["a single pixel", 1, 1, () => RED, 1],
    ["one row", 5, 1, (x: number) => (x === 2 ? BLACK : WHITE), 4],
  ] as const)("counts the cleared pixels of %s", (_, width, height, colour, count) => {
    expect(cutoutPixels(picture(width, height, colour), width, height)).toBe(count);
  });

  it("clears almost nothing of a busy photo whose top-left pixel matches little", () => {
    let seed = 7;
    const noise = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 16) & 255;
    const rgba = picture(100, 100, (x, y) => (x === 0 && y === 0 ? BLACK : [noise(), noise(), noise()]));
    expect(cutoutPixels(rgba, 100, 100)).toBeLessThan(200);
  });
});
