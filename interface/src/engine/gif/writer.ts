// The GIF 89a bitstream, written by omggif's GifWriter into caller buffers: the header, the one
// global colour table and the looping extension into the output buffer, and each frame (graphic
// control extension, image descriptor, LZW data) into a scratch buffer of its own, so that frames
// can be compressed anywhere (in workers) and appended in order.
import { GifWriter } from "omggif";
import { GIF_MESSAGES as MSG } from "./messages";

export interface GifFrameOptions {
  /** Centiseconds. */
  delay: number;
  transparent?: number;
  disposal?: number;
}

/** Bytes of a header with its colour table and looping extension. */
function headerBound(palette: readonly number[]): number {
  return 13 + palette.length * 3 + 19 + 1;
}

/**
 * The largest frame the LZW coder can make of `pixels` indices: codes of at most 12 bits, one
 * length byte per 255 data bytes, clear codes, the extension and the descriptor.
 */
function frameBound(pixels: number): number {
  return Math.ceil(pixels * 1.5 * (256 / 255)) + 1_024;
}

/** One full-size frame at (0, 0), as the bytes the writer gives it. */
export function encodeGifFrame(
  indices: Uint8Array,
  width: number,
  height: number,
  palette: number[],
  options: GifFrameOptions,
): Uint8Array {
  const scratch = new Uint8Array(headerBound(palette) + frameBound(width * height));
  const writer = new GifWriter(scratch, width, height, { palette });
  const start = writer.getOutputBufferPosition();
  const end = writer.addFrame(0, 0, width, height, indices as unknown as number[], options);
  return scratch.subarray(start, end);
}

/** The output buffer of one GIF, allocated up front and never grown. */
export class GifOutput {
  private readonly buffer: Uint8Array<ArrayBuffer>;
  private position: number;

  /** `loop` 0 plays forever, a count repeats, undefined writes no looping extension (plays once). */
  constructor(bufferSize: number, width: number, height: number, palette: number[], loop?: number) {
    this.buffer = new Uint8Array(bufferSize);
    const writer = new GifWriter(this.buffer, width, height, loop === undefined ? { palette } : { palette, loop });
    this.position = writer.getOutputBufferPosition();
  }

  /** Appends a frame; once the output position reaches the buffer's length − 1 the GIF does not fit. */
  append(frame: Uint8Array): void {
    const next = this.position + frame.length;
    if (next >= this.buffer.length - 1) throw new Error(MSG.buffer);
    this.buffer.set(frame, this.position);
    this.position = next;
  }

  /** Ends the stream and gives exactly its bytes as a GIF. */
  finish(): Blob {
    this.buffer[this.position++] = 0x3b;
    return new Blob([this.buffer.subarray(0, this.position)], { type: "image/gif" });
  }
}
