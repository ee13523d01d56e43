// The page's handle on one GIF source. Decoding and composition happen in the GIF worker, so a
// slow or damaged file never holds up the screen; the player only puts finished frames on canvases.
import { abortError } from "../cancel";
import { GifWorkerChannel, type GifClientDeps } from "../../workers/gif/client/client";
import { frameAt, type GifFacts, type Rgba } from "../../workers/gif/shared/composer";

export { frameSeconds } from "../../workers/gif/shared/composer";

type Surface = HTMLCanvasElement | OffscreenCanvas;

// A player nobody holds any more ends its worker.
const workers = new FinalizationRegistry<GifWorkerChannel>((channel) => channel.close());

export class GifPlayer implements GifFacts {
  readonly width: number;
  readonly height: number;
  readonly frameCount: number;
  readonly ends: number[];
  readonly duration: number;
  readonly background: Rgba | undefined;
  private readonly shown = new WeakMap<object, number>();
  // Each canvas draws in its own lane: a newer draw supersedes only the same canvas's.
  private readonly lanes = new WeakMap<object, number>();
  private nextLane = 1;

  private constructor(
    private readonly channel: GifWorkerChannel,
    facts: GifFacts,
  ) {
    ({
      width: this.width,
      height: this.height,
      frameCount: this.frameCount,
      ends: this.ends,
      duration: this.duration,
      background: this.background,
    } = facts);
    workers.register(this, channel);
  }

  /** Opens the bytes of a GIF in a worker of its own. */
  static async open(bytes: ArrayBuffer, exactTiming: boolean, deps: GifClientDeps): Promise<GifPlayer> {
    const { channel, facts } = await GifWorkerChannel.open(bytes, exactTiming, () => abortError(), deps);
    return new GifPlayer(channel, facts);
  }

  /** The frame shown at time t: the first whose end is after t, else the last; a negative t shows frame 0. */
  frameAt(time: number): number {
    return frameAt(this.ends, time);
  }

  /**
   * Shows the frame for a time on the canvas (resized to the GIF when needed) and answers the
   * canvas once the frame is there. A newer draw on the same canvas supersedes one still
   * waiting, which then fails with "Cancelled"; draws on other canvases wait their turn.
   */
  async draw<C extends Surface>(canvas: C, time: number): Promise<C> {
    const index = this.frameAt(time);
    if (this.isShowing(canvas, index)) return canvas;
    const pixels = await this.channel.frame(index, this.laneOf(canvas));
    if (canvas.width !== this.width || canvas.height !== this.height) {
      canvas.width = this.width;
      canvas.height = this.height;
    }
    const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
    if (!context) throw new Error("Canvas 2D drawing is not available.");
    context.putImageData(new ImageData(pixels, this.width, this.height), 0, 0);
    this.shown.set(canvas, index);
    return canvas;
  }

  /**
   * Ends the worker now; later draws fail with "Cancelled". Only the player's owner calls it:
   * `releaseGif` for a shared player, the opener of an unshared one.
   */
  close(): void {
    workers.unregister(this);
    this.channel.close();
  }

  private laneOf(canvas: Surface): number {
    let lane = this.lanes.get(canvas);
    if (lane === undefined) this.lanes.set(canvas, (lane = this.nextLane++));
    return lane;
  }

  private isShowing(canvas: Surface, index: number): boolean {
    return canvas.width === this.width && canvas.height === this.height && this.shown.get(canvas) === index;
  }
}
