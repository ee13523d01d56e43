// The fixed palettes of GIF output: 2 to 256 colours that depend only on their count and on
// transparency, never on the picture, so that quantising is a calculation rather than a search.
import { GIF_COLORS } from "../../model/defaults";
import { GIF_MESSAGES as MSG } from "./messages";

export interface ColorBits {
  red: number;
  green: number;
  blue: number;
}

/** How a palette of n ≥ 8 colours splits its index bits: red high, then green, then blue. */
export function colorBits(colors: number): ColorBits {
  const b = Math.log2(colors);
  return { red: Math.ceil(b / 3), green: Math.floor((b + 1) / 3), blue: Math.floor(b / 3) };
}

/** Palettes of at most this many colours are a grey ramp. */
export const GREY_RAMP_MAX = 4;

const level = (field: number, bits: number) => Math.round((field * 255) / (2 ** bits - 1));

/**
 * The palette of `colors` entries as 24-bit values. Index 0 is black in every palette; a
 * transparent palette keeps index 0 for transparency and makes index 1 black too.
 */
export function gifPalette(colors = 256, transparent = false): number[] {
  if (!(GIF_COLORS as readonly number[]).includes(colors)) throw new Error(MSG.colors);
  if (transparent && colors < 4) throw new Error(MSG.transparentColors);
  const bits = colorBits(colors);
  const palette: number[] = [];
  for (let i = 0; i < colors; i++) {
    if (transparent && i === 1) {
      palette.push(0);
    } else if (colors <= GREY_RAMP_MAX) {
      const grey = Math.round((i * 255) / (colors - 1));
      palette.push((grey << 16) | (grey << 8) | grey);
    } else {
      const red = i >> (bits.green + bits.blue);
      const green = (i >> bits.blue) & (2 ** bits.green - 1);
      const blue = i & (2 ** bits.blue - 1);
      palette.push((level(red, bits.red) << 16) | (level(green, bits.green) << 8) | level(blue, bits.blue));
    }
  }
  return palette;
}
