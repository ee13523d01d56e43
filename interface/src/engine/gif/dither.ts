// Quantising RGBA pixels to a fixed GIF palette with 4 × 4 ordered dithering. Each pixel depends
// only on its own colour and position (no error diffusion), so frames can be quantised anywhere,
// in any order, and give the same indices.
import { colorBits, GREY_RAMP_MAX } from "./palette";

/** The 4 × 4 Bayer matrix, row by row; pixel (x, y) takes row y mod 4, column x mod 4. */
export const BAYER_4X4 = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5] as const;

/** The offset of a matrix entry in quantisation steps (−0.46875 to +0.46875), or 0 without dithering. */
function offsets(dither: boolean): number[] {
  return BAYER_4X4.map((entry) => (dither ? (entry - 7.5) / 16 : 0));
}

const clamp = (value: number, max: number) => (value < 0 ? 0 : value > max ? max : value);

/**
 * For every matrix entry and channel value, the channel's level already shifted into its place
 * in the index: 16 tables of 256 entries.
 */
function levelTable(bits: number, shift: number, offset: number[]): Uint8Array {
  const steps = 2 ** bits - 1;
  const table = new Uint8Array(16 * 256);
  for (let m = 0; m < 16; m++) {
    for (let v = 0; v < 256; v++)
      table[m * 256 + v] = clamp(Math.round((v * steps) / 255 + offset[m]!), steps) << shift;
  }
  return table;
}

/**
 * The index image of the pixels: one palette index per pixel, rows top to bottom. Rounding takes
 * halves towards +∞ (JavaScript's Math.round). The alpha channel is ignored.
 */
export function ditherToPalette(
  rgba: ArrayLike<number>,
  width: number,
  height: number,
  colors = 256,
  dither = true,
): Uint8Array {
  const indices = new Uint8Array(width * height);
  const offset = offsets(dither);
  if (colors <= GREY_RAMP_MAX) {
    const steps = colors - 1;
    for (let y = 0, i = 0; y < height; y++) {
      const row = (y & 3) * 4;
      for (let x = 0; x < width; x++, i++) {
        const p = i * 4;
        const luminance = 0.2126 * rgba[p]! + 0.7152 * rgba[p + 1]! + 0.0722 * rgba[p + 2]!;
        indices[i] = clamp(Math.round((luminance * steps) / 255 + offset[row + (x & 3)]!), steps);
      }
    }
    return indices;
  }
  const bits = colorBits(colors);
  const red = levelTable(bits.red, bits.green + bits.blue, offset);
  const green = levelTable(bits.green, bits.blue, offset);
  const blue = levelTable(bits.blue, 0, offset);
  for (let y = 0, i = 0; y < height; y++) {
    const row = (y & 3) * 4;
    for (let x = 0; x < width; x++, i++) {
      const m = (row + (x & 3)) * 256;
      const p = i * 4;
      indices[i] = red[m + rgba[p]!]! | green[m + rgba[p + 1]!]! | blue[m + rgba[p + 2]!]!;
    }
  }
  return indices;
}

/**
 * Rewrites an index image for a transparent palette, in place: alpha below 128 takes index 0
 * (transparent); opaque pixels move off it, 0 to 1 (the palette's second black) and 1 to 2.
 */
export function reserveTransparentIndex(indices: Uint8Array, rgba: ArrayLike<number>): void {
  for (let i = 0; i < indices.length; i++) {
    if (rgba[i * 4 + 3]! < 128) indices[i] = 0;
    else if (indices[i] === 0) indices[i] = 1;
    else if (indices[i] === 1) indices[i] = 2;
  }
}
