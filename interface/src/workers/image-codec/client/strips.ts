// How an AVIF encode is cut into horizontal strips that encoders in separate workers take at
// once. Without threads in the window's WebAssembly (WebKitGTK 2.50: no SharedArrayBuffer) one
// libaom encoder takes 1.7 s for 12 megapixels; four strips in four workers take 0.85 s. Six or
// eight at once were no faster than four (1.3–1.6 s each against 1.0–1.6 s, on a machine loaded
// about 15) and took more processor time.
import { CODEC_LIMITS } from "../shared/protocol";

/** Encoders that run at once for one picture. */
export const MAX_STRIPS = 4;
/** A strip below this saves less than a worker's start (about 80 ms to load the AVIF encoder). */
export const MIN_STRIP_PIXELS = 1_000_000;
/** Strips are whole multiples of the encoder's 64-pixel blocks, as grid cells should be. */
const STRIP_ROUNDING = 64;

export interface StripPlan {
  /** Rows of every strip; the last one is padded below the picture to this height. */
  stripHeight: number;
  strips: number;
}

/**
 * Strips for an opaque `width` × `height` picture and `cores` processors, or null for one
 * encoder. Grid cells of 4:2:0 pictures must have even sizes, so an odd side keeps one encoder.
 */
export function stripPlan(width: number, height: number, cores: number): StripPlan | null {
  if (width % 2 !== 0 || height % 2 !== 0 || width * height > CODEC_LIMITS.maxEncodePixels) return null;
  const wanted = Math.min(MAX_STRIPS, Math.max(1, Math.floor(cores)), Math.floor((width * height) / MIN_STRIP_PIXELS));
  if (wanted < 2) return null;
  const stripHeight = Math.ceil(height / wanted / STRIP_ROUNDING) * STRIP_ROUNDING;
  const strips = Math.ceil(height / stripHeight);
  return strips < 2 ? null : { stripHeight, strips };
}

/** Whether every pixel of RGBA data is fully opaque. */
export function isOpaque(pixels: Uint8Array | Uint8ClampedArray): boolean {
  for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 255) return false;
  return true;
}

/**
 * The RGBA pixels of each strip, top to bottom, each in its own buffer; rows below the picture
 * repeat its last row, so the padding costs the encoder almost nothing and shows nowhere.
 */
export function stripPixels(pixels: Uint8Array | Uint8ClampedArray, width: number, plan: StripPlan): ArrayBuffer[] {
  const rowBytes = width * 4;
  const height = pixels.length / rowBytes;
  return Array.from({ length: plan.strips }, (_, index) => {
    const top = index * plan.stripHeight;
    const rows = Math.min(plan.stripHeight, height - top);
    const strip = new Uint8Array(plan.stripHeight * rowBytes);
    strip.set(pixels.subarray(top * rowBytes, (top + rows) * rowBytes));
    const last = strip.subarray((rows - 1) * rowBytes, rows * rowBytes);
    for (let row = rows; row < plan.stripHeight; row++) strip.set(last, row * rowBytes);
    return strip.buffer;
  });
}
