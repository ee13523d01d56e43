// Reads the structure of a GIF 87a/89a file and decodes its frames. Every read is checked
// against the file's length, so a damaged or cut-off file fails with the module's own
// sentence, never a TypeError or a loop without end.
import { GIF_INPUT_LIMITS } from "./limits";
import { decodeLzw } from "./lzw";
import { GIF_READ_MESSAGES as M } from "./messages";

/**
 * Reading stops at the first frame past the input limit: such a file is refused anyway, and a
 * file of a million tiny frames would otherwise hold a record of each (a gigabyte) first.
 */
const FRAMES_READ = GIF_INPUT_LIMITS.maxFrames + 1;

export interface GifFrameInfo {
  x: number;
  y: number;
  width: number;
  height: number;
  delay: number; // centiseconds
  disposal: number;
  transparent_index: number | null;
}

/** The reader the composer works with. */
export interface GifDecoder {
  width: number;
  height: number;
  numFrames(): number;
  frameInfo(index: number): GifFrameInfo;
  /**
   * Writes the frame's RGBA pixels inside its rectangle of a full-size buffer, leaving
   * transparent pixels untouched. The rectangle must lie inside the screen.
   */
  decodeAndBlitFrameRGBA(index: number, pixels: Uint8ClampedArray | Uint8Array): void;
}

interface FrameLayout extends GifFrameInfo {
  paletteOffset: number;
  paletteSize: number; // entries; 0 when the frame has no colour table at all
  dataOffset: number;
  interlaced: boolean;
}

function fail(): never {
  throw new Error(M.cannotDecode);
}

export class GifFile implements GifDecoder {
  readonly width: number;
  readonly height: number;
  private readonly frames: FrameLayout[] = [];

  constructor(private readonly bytes: Uint8Array) {
    const b = bytes;
    const need = (p: number, n: number) => {
      if (p + n > b.length) fail();
    };
    need(0, 13);
    const signature = String.fromCharCode(...b.subarray(0, 6));
    if (signature !== "GIF87a" && signature !== "GIF89a") fail();
    this.width = b[6] | (b[7] << 8);
    this.height = b[8] | (b[9] << 8);
    const packed = b[10];
    let p = 13;
    let globalOffset = 0;
    let globalSize = 0;
    if (packed & 0x80) {
      globalOffset = p;
      globalSize = 1 << ((packed & 7) + 1);
      p += globalSize * 3;
      need(0, p);
    }
    // Skips a chain of sub-blocks from p; answers the position after its terminator.
    const skipBlocks = (from: number): number => {
      let q = from;
      for (;;) {
        need(q, 1);
        const length = b[q++];
        if (length === 0) return q;
        q += length;
      }
    };

    let delay = 0;
    let disposal = 0;
    let transparent: number | null = null;
    while (this.frames.length < FRAMES_READ) {
      need(p, 1);
      const block = b[p++];
      if (block === 0x3b) break; // trailer
      if (block === 0x21) {
        need(p, 1);
        const label = b[p++];
        if (label === 0xf9) {
          need(p, 6);
          if (b[p] !== 4) fail();
          const flags = b[p + 1];
          delay = b[p + 2] | (b[p + 3] << 8);
          transparent = flags & 1 ? b[p + 4] : null;
          disposal = (flags >> 2) & 7;
          p = skipBlocks(p);
        } else {
          p = skipBlocks(p); // application, comment, plain text and unknown extensions
        }
        continue;
      }
      if (block !== 0x2c) fail();
      need(p, 9);
      const x = b[p] | (b[p + 1] << 8);
      const y = b[p + 2] | (b[p + 3] << 8);
      const width = b[p + 4] | (b[p + 5] << 8);
      const height = b[p + 6] | (b[p + 7] << 8);
      const flags = b[p + 8];
      p += 9;
      let paletteOffset = globalOffset;
      let paletteSize = globalSize;
      if (flags & 0x80) {
        paletteOffset = p;
        paletteSize = 1 << ((flags & 7) + 1);
        p += paletteSize * 3;
        need(0, p);
      }
      const dataOffset = p;
      need(p, 1);
      p = skipBlocks(p + 1);
      this.frames.push({
        x,
        y,
        width,
        height,
        delay,
        disposal,
        transparent_index: transparent,
        paletteOffset,
        paletteSize,
        dataOffset,
        interlaced: (flags & 0x40) !== 0,
      });
      delay = 0;
      disposal = 0;
      transparent = null;
    }
  }

  /** The number of frames, counted up to one past the input limit. */
  numFrames(): number {
    return this.frames.length;
  }

  frameInfo(index: number): GifFrameInfo {
    const f = this.frames[index];
    if (!f) throw new RangeError("Frame index out of range.");
    return f;
  }

  decodeAndBlitFrameRGBA(index: number, pixels: Uint8ClampedArray | Uint8Array): void {
    const f = this.frames[index];
    if (!f) throw new RangeError("Frame index out of range.");
    const count = f.width * f.height;
    const indices = new Uint8Array(count);
    const written = decodeLzw(this.bytes, f.dataOffset, indices);
    const b = this.bytes;
    const rows = f.interlaced ? interlacedRows(f.height) : undefined;
    const transparent = f.transparent_index;
    let i = 0;
    for (let r = 0; r < f.height && i < written; r++) {
      let o = ((f.y + (rows ? rows[r] : r)) * this.width + f.x) * 4;
      const rowEnd = Math.min(i + f.width, written);
      for (; i < rowEnd; i++, o += 4) {
        const value = indices[i];
        if (value === transparent) continue;
        if (value < f.paletteSize) {
          const c = f.paletteOffset + value * 3;
          pixels[o] = b[c];
          pixels[o + 1] = b[c + 1];
          pixels[o + 2] = b[c + 2];
        } else {
          pixels[o] = pixels[o + 1] = pixels[o + 2] = 0; // an index past the colour table shows black
        }
        pixels[o + 3] = 255;
      }
    }
  }
}

/** For each row in the order an interlaced image stores them, the row it belongs to. */
function interlacedRows(height: number): Uint32Array {
  const rows = new Uint32Array(height);
  let n = 0;
  for (const [start, step] of [
    [0, 8],
    [4, 8],
    [2, 4],
    [1, 2],
  ]) {
    for (let y = start; y < height; y += step) rows[n++] = y;
  }
  return rows;
}
