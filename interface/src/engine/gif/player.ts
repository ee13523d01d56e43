import { headerBackground } from "./background";
import type { GifDecoder, GifFrameInfo } from "./decoder";
import { GIF_INPUT_LIMITS } from "./meta";
import { GIF_MESSAGES } from "./messages";

type Surface = HTMLCanvasElement | OffscreenCanvas;
type Rgba = [number, number, number, number];

/** Seconds a frame shows: with default timing, delays under 2 centiseconds count as 0.1 s. */
export function frameSeconds(delay: number, exactTiming: boolean): number {
  if (!exactTiming && delay < 2) return 0.1;
  return delay / 100;
}

/** A decoded GIF that composes the frame shown at any time, honouring the disposal rules. */
export class GifPlayer {
  readonly width: number;
  readonly height: number;
  readonly frameCount: number;
  readonly ends: number[];
  readonly duration: number;
  readonly background: Rgba | undefined;

  private readonly frames: GifFrameInfo[];
  private buffer: Uint8ClampedArray<ArrayBuffer> | undefined;
  private snapshot: Uint8ClampedArray<ArrayBuffer> | undefined;
  private last = -1;
  private readonly shown = new WeakMap<object, number>();

  constructor(
    private readonly decoder: GifDecoder,
    bytes: Uint8Array,
    exactTiming = false,
  ) {
    const { width, height } = decoder;
    const count = decoder.numFrames();
    const limits = GIF_INPUT_LIMITS;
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

  /** The frame shown at time t: the first whose end is after t, else the last; a negative t shows frame 0. */
  frameAt(time: number): number {
    if (time < 0) return 0;
    const index = this.ends.findIndex((end) => end > time);
    return index === -1 ? this.frameCount - 1 : index;
  }

  /** Brings the composition buffer to the given frame and returns it (RGBA, width × height). */
  compose(index: number): Uint8ClampedArray<ArrayBuffer> {
    if (!this.buffer) {
      this.buffer = new Uint8ClampedArray(this.width * this.height * 4);
      this.clear();
    }
    if (index < this.last) {
      this.clear();
      this.last = -1;
      this.snapshot = undefined;
    }
    for (let k = this.last + 1; k <= index; k++) {
      if (k > 0) this.dispose(this.frames[k - 1]);
      this.snapshot = this.frames[k].disposal === 3 ? this.buffer.slice() : undefined;
      this.decoder.decodeAndBlitFrameRGBA(k, this.buffer);
      this.last = k;
    }
    return this.buffer;
  }

  /** Shows the frame for a time on the canvas (resized to the GIF when needed) and returns the canvas. */
  draw<C extends Surface>(canvas: C, time: number): C {
    const index = this.frameAt(time);
    const sized = canvas.width === this.width && canvas.height === this.height;
    if (sized && this.shown.get(canvas) === index) return canvas;
    const pixels = this.compose(index);
    if (!sized) {
      canvas.width = this.width;
      canvas.height = this.height;
    }
    const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (!context) throw new Error("Canvas 2D drawing is not available.");
    context.putImageData(new ImageData(pixels, this.width, this.height), 0, 0);
    this.shown.set(canvas, index);
    return canvas;
  }

  private clear(): void {
    const buffer = this.buffer!;
    if (!this.background) {
      buffer.fill(0);
      return;
    }
    const [r, g, b, a] = this.background;
    for (let i = 0; i < buffer.length; i += 4) {
      buffer[i] = r;
      buffer[i + 1] = g;
      buffer[i + 2] = b;
      buffer[i + 3] = a;
    }
  }

  private dispose(frame: GifFrameInfo): void {
    const buffer = this.buffer!;
    if (frame.disposal === 2) {
      const [r, g, b, a] = this.background ?? [0, 0, 0, 0];
      for (let y = frame.y; y < frame.y + frame.height; y++) {
        let i = (y * this.width + frame.x) * 4;
        for (let x = 0; x < frame.width; x++, i += 4) {
          buffer[i] = r;
          buffer[i + 1] = g;
          buffer[i + 2] = b;
          buffer[i + 3] = a;
        }
      }
    } else if (frame.disposal === 3 && this.snapshot) {
      buffer.set(this.snapshot);
    }
  }
}
