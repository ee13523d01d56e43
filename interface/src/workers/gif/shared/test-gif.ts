// Builds small GIF files in code for the tests with omggif's writer, and reads GIFs back with its reader.
import { GifReader, GifWriter } from "omggif";

export interface TestFrame {
  x?: number;
  y?: number;
  width: number;
  height: number;
  pixels?: number[]; // palette indices, one per pixel; default all 1
  delay?: number; // centiseconds
  disposal?: number;
  transparent?: number;
}

export const RED = 0xff0000;
export const GREEN = 0x00ff00;
export const BLUE = 0x0000ff;
export const PALETTE = [0x000000, RED, GREEN, BLUE];

export function makeGif(width: number, height: number, frames: TestFrame[], background?: number): Uint8Array {
  const buffer = new Uint8Array(4_096 + frames.reduce((sum, f) => sum + f.width * f.height * 2 + 64, 0));
  const writer = new GifWriter(buffer, width, height, { palette: PALETTE, loop: 0 });
  for (const frame of frames) {
    writer.addFrame(
      frame.x ?? 0,
      frame.y ?? 0,
      frame.width,
      frame.height,
      frame.pixels ?? new Array(frame.width * frame.height).fill(1),
      {
        delay: frame.delay ?? 10,
        disposal: frame.disposal ?? 1,
        transparent: frame.transparent,
      },
    );
  }
  const bytes = buffer.slice(0, writer.end());
  if (background !== undefined) bytes[11] = background; // the writer refuses some indices; set it directly
  return bytes;
}

/** A written GIF as the tests look at it: size, loop value, frames, and the pixels of one frame alone. */
export async function readGif(blob: Blob) {
  const reader = new GifReader(new Uint8Array(await blob.arrayBuffer()));
  const frames = Array.from({ length: reader.numFrames() }, (_, i) => reader.frameInfo(i));
  const pixels = (index: number) => {
    const rgba = new Uint8Array(reader.width * reader.height * 4);
    reader.decodeAndBlitFrameRGBA(index, rgba);
    return rgba;
  };
  return { width: reader.width, height: reader.height, loop: reader.loopCount(), frames, pixels };
}
