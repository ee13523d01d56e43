// One frame's way from RGBA pixels to GIF bytes: quantised to the fixed palette, the transparent
// index reserved when the GIF is transparent, compressed. Pure, so it runs in the page or in a worker.
import { ditherToPalette, reserveTransparentIndex } from "./dither";
import { gifPalette } from "./palette";
import { encodeGifFrame } from "./writer";

export interface GifFrameJob {
  rgba: Uint8ClampedArray;
  width: number;
  height: number;
  colors: number;
  dither: boolean;
  transparent: boolean;
  /** Centiseconds. */
  delay: number;
  /** Omitted: none written. */
  disposal?: number;
}

const palettes = new Map<string, number[]>();

function paletteOf(colors: number, transparent: boolean): number[] {
  const key = `${colors}:${transparent}`;
  let palette = palettes.get(key);
  if (!palette) palettes.set(key, (palette = gifPalette(colors, transparent)));
  return palette;
}

/** The frame's bytes; a transparent frame takes index 0 as its transparent colour. */
export function encodeFrameJob(job: GifFrameJob): Uint8Array {
  const indices = ditherToPalette(job.rgba, job.width, job.height, job.colors, job.dither);
  if (job.transparent) reserveTransparentIndex(indices, job.rgba);
  return encodeGifFrame(indices, job.width, job.height, paletteOf(job.colors, job.transparent), {
    delay: job.delay,
    transparent: job.transparent ? 0 : undefined,
    disposal: job.disposal,
  });
}
