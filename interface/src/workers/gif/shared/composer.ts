// The composition of a GIF's frames, honouring the disposal rules. It runs in the GIF worker
// (and in tests); the page only ever receives finished frames.
import { headerBackground } from "./background";
import { GIF_INPUT_LIMITS } from "./limits";
import { GIF_READ_MESSAGES as GIF_MESSAGES } from "./messages";
import type { GifDecoder, GifFrameInfo } from "./reader";

export type Rgba = [number, number, number, number];

/** What the page learns of a GIF when it is opened. */
export interface GifFacts {
  width: number;
  height: number;
  frameCount: number;
  ends: number[];
  duration: number;
  background: Rgba | undefined;
}

/** Seconds a frame shows: with default timing, delays under 2 centiseconds count as 0.1 s. */
export function frameSeconds(delay: number, exactTiming: boolean): number {
  if (!exactTiming && delay < 2) return 0.1;
  return delay / 100;
}

/** The frame shown at time t: the first whose end is after t, else the last; a negative t shows frame 0. */
export function frameAt(ends: readonly number[], time: number): number {
  if (time < 0) return 0;
  const index = ends.findIndex((end) => end > time);
  return index === -1 ? ends.length - 1 : index;
}

/** A decoded GIF that composes the frame shown at any time. */
export class GifComposer implements GifFacts {
  readonly width: number;
  readonly height: number;
  readonly frameCount: number;
  readonly ends: number[];
  readonly duration: number;
  readonly background: Rgba | undefined;

  private readonly frames: GifFrameInfo[];
  private buffer: Uint8ClampedArray<ArrayBuffer> | undefined;
  /**
   * What lay under a restore-to-previous frame before it was drawn: only its rectangle, row by
   * row, since nothing else changes until it is disposed. A copy of the whole screen would cost
   * 16 MB per frame on a 4-megapixel GIF, however small the frame.
   */
  private snapshot: Uint8ClampedArray<ArrayBuffer> | undefined;
  private last = -1;

  constructor(
    private readonly decoder: GifDecoder,
    bytes: Uint8Array,
    exactTiming = false,
  ) {
    const { width, height } = decoder;
    const count = decoder.numFrames();
    const limits = GIF_INPUT_LIMITS;
    if (count === 0) throw new Error(GIF_MESSAGES.noFrames);
    if (!(width >= 1 && height >= 1 && width * height <= limits.maxPixels && count >= 1 && count <= limits.maxFrames)) {
      throw new Error(GIF_MESSAGES.limits);
    }
    const frames: GifFrameInfo[] = [];
    let area = 0;
    let anyTransparent = false;
    for (let i = 0; i < count; i++) {
      const frame = decoder.frameInfo(i);
      area += frame.width * frame.height;
      if (frame.transparent_index !== null && frame.transparent_index !== undefined) anyTransparent = true;
      if (
        frame.width < 1 ||
        frame.height < 1 ||
        frame.x + frame.width > width ||
        frame.y + frame.height > height ||
        area > limits.maxFramePixels
      ) {
        throw new Error(GIF_MESSAGES.invalidFrames);
      }
      frames.push(frame);
    }
    let sum = 0;
    this.ends = frames.map((frame) => (sum += frameSeconds(frame.delay, exactTiming)));
    this.duration = sum;
    this.width = width;
    this.height = height;
    this.frameCount = count;
    this.frames = frames;
    this.background = headerBackground(bytes, anyTransparent);
  }

  frameAt(time: number): number {
    return frameAt(this.ends, time);
  }

  facts(): GifFacts {
    const { width, height, frameCount, ends, duration, background } = this;
    return { width, height, frameCount, ends, duration, background };
  }

  /** The frame composed last (−1 before the first). */
  get lastComposed(): number {
    return this.last;
  }

  /** Brings the composition buffer to the given frame and returns it (RGBA, width × height). */
  compose(index: number): Uint8ClampedArray<ArrayBuffer> {
    while (this.step(index)) {
      /* one frame at a time */
    }
    return this.buffer!;
  }

  /**
   * Composes one more frame on the way to `index` (rewinding first when it lies behind);
   * answers false once the buffer shows `index`. Callers that must stay responsive compose
   * step by step.
   */
  step(index: number): boolean {
    if (!this.buffer) {
      this.buffer = new Uint8ClampedArray(this.width * this.height * 4);
      this.clear();
    }
    if (index < this.last) {
      this.clear();
      this.last = -1;
      this.snapshot = undefined;
    }
    if (this.last === index) return false;
    const k = this.last + 1;
    if (k > 0) this.dispose(this.frames[k - 1]);
    this.snapshot = this.frames[k].disposal === 3 ? this.copyRect(this.frames[k]) : undefined;
    this.decoder.decodeAndBlitFrameRGBA(k, this.buffer);
    this.last = k;
    return true;
  }

  /** The background (or transparent black) as one 32-bit pixel in the buffer's byte order. */
  private fillValue(): number {
    const [r, g, b, a] = this.background ?? [0, 0, 0, 0];
    return new Uint32Array(new Uint8Array([r, g, b, a]).buffer)[0];
  }

  private clear(): void {
    new Uint32Array(this.buffer!.buffer).fill(this.fillValue());
  }

  private dispose(frame: GifFrameInfo): void {
    if (frame.disposal === 2) {
      const pixels = new Uint32Array(this.buffer!.buffer);
      const value = this.fillValue();
      for (let y = frame.y; y < frame.y + frame.height; y++) {
        const start = y * this.width + frame.x;
        pixels.fill(value, start, start + frame.width);
      }
    } else if (frame.disposal === 3 && this.snapshot) {
      const rowBytes = frame.width * 4;
      for (let row = 0; row < frame.height; row++) {
        const from = row * rowBytes;
        this.buffer!.set(this.snapshot.subarray(from, from + rowBytes), this.offsetOf(frame, row));
      }
    }
  }

  private copyRect(frame: GifFrameInfo): Uint8ClampedArray<ArrayBuffer> {
    const rowBytes = frame.width * 4;
    const copy = new Uint8ClampedArray(rowBytes * frame.height);
    for (let row = 0; row < frame.height; row++) {
      const start = this.offsetOf(frame, row);
      copy.set(this.buffer!.subarray(start, start + rowBytes), row * rowBytes);
    }
    return copy;
  }

  /** Byte offset in the buffer of a frame's row. */
  private offsetOf(frame: GifFrameInfo, row: number): number {
    return ((frame.y + row) * this.width + frame.x) * 4;
  }
}
