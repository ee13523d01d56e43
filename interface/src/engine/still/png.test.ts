import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { encodePng } from "./png.ts";

/** The pixels another decoder (ImageMagick) reads back from the file, as RGBA. */
function decodedByImageMagick(png: Uint8Array): { rgba: Uint8Array; type: string } {
  const rgba = new Uint8Array(execFileSync("convert", ["png:-", "-depth", "8", "rgba:-"], { input: png }));
  const type = execFileSync("identify", ["-format", "%[channels]", "png:-"], { input: png, encoding: "utf8" });
  return { rgba, type };
}

function picture(width: number, height: number, alpha: (x: number, y: number) => number): Uint8Array {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      // Values that wrap around under the row filter (255 above 0 and back).
      rgba.set([(x * 37 + y * 11) & 255, (x * y) & 255, y % 2 ? 255 : 0, alpha(x, y)], i);
    }
  }
  return rgba;
}

describe("encodePng", () => {
  it.each([
    ["an opaque picture, written as RGB", 33, 17, () => 255, "srgb"],
    ["a picture with transparent and half-transparent pixels", 20, 9, (x: number) => (x * 13) & 255, "srgba"],
    ["a single pixel", 1, 1, () => 255, "srgb"],
  ] as const)("keeps every pixel of %s", async (_, width, height, alpha, channels) => {
    const rgba = picture(width, height, alpha);
    const png = new Uint8Array(await (await encodePng(rgba, width, height)).arrayBuffer());
    const back = decodedByImageMagick(png);
    expect(back.type).toBe(channels);
    expect(back.rgba).toEqual(rgba);
  });
});
