// Plays a clip from the engine's own decoded frames, for clips the web view's player refuses.
// WebKitGTK 2.50's player fails on common camera files (1080p H.264 High with AAC, HEVC phone
// clips, this program's own H.264 outputs of them: MEDIA_ERR_DECODE "Failed to send data for
// decoding") that the engine's decoder reads fine. This player offers the few members of a video
// element that the preview's playback uses, keeps time on the wall clock and draws the newest
// decoded frame that is due; it has no sound. Frames are drawn straight into the caller's
// canvas, with no canvas of their own in between.
import { VideoSampleSink, type InputVideoTrack, type VideoSample } from "mediabunny";
import { openInput } from "../probe.ts";
import { PlaybackClock } from "./clock.ts";

export class FramePlayer {
  readonly videoWidth: number;
  readonly videoHeight: number;
  private readonly clock: PlaybackClock;
  private shown: VideoSample | null = null;
  private frames: AsyncGenerator<VideoSample, void, unknown> | null = null;
  private run = 0;
  private ready: Promise<void> = Promise.resolve();
  private closed = false;
  seeking = false;

  private constructor(
    private readonly input: ReturnType<typeof openInput>,
    private readonly sink: VideoSampleSink,
    private readonly start: number,
    duration: number,
    size: { width: number; height: number },
  ) {
    this.videoWidth = size.width;
    this.videoHeight = size.height;
    this.clock = new PlaybackClock(duration);
    this.restart(0);
  }

  /** A player of `file`'s video, or null when the engine cannot decode it either. */
  static async open(file: Blob): Promise<FramePlayer | null> {
    const input = openInput(file);
    try {
      const track: InputVideoTrack | null = await input.getPrimaryVideoTrack();
      if (!track || !(await track.canDecode())) {
        input.dispose();
        return null;
      }
      const [width, height, first, end] = await Promise.all([
        track.getDisplayWidth(),
        track.getDisplayHeight(),
        track.getFirstTimestamp(),
        track.computeDuration(),
      ]);
      const sink = new VideoSampleSink(track);
      return new FramePlayer(input, sink, first, Math.max(0, end - first), { width, height });
    } catch (error) {
      input.dispose();
      throw error;
    }
  }

  get currentTime(): number {
    return this.clock.time;
  }
  set currentTime(seconds: number) {
    this.clock.seek(seconds);
    this.restart(this.clock.time);
  }
  get paused(): boolean {
    return this.clock.paused;
  }
  get ended(): boolean {
    return this.clock.ended;
  }
  /** Whether a frame has been decoded and can be drawn. */
  get readyState(): number {
    return this.shown ? 2 : 0;
  }

  /** Starts the clock once the frame at the current position is decoded. */
  async play(): Promise<void> {
    if (this.clock.ended) this.currentTime = 0;
    await this.ready;
    if (!this.closed) this.clock.start();
  }

  pause(): void {
    this.clock.stop();
  }

  /** Draws the frame due now over the whole canvas, turned as the track says. */
  draw(context: CanvasRenderingContext2D): void {
    this.shown?.drawWithFit(context, { fit: "fill" });
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.run += 1;
    this.clock.stop();
    void this.frames?.return(undefined);
    this.show(null);
    this.input.dispose();
  }

  private show(sample: VideoSample | null): void {
    this.shown?.close();
    this.shown = sample;
  }

  // Decodes from `seconds` on, handing over each frame when the clock reaches it.
  private restart(seconds: number): void {
    const run = ++this.run;
    void this.frames?.return(undefined);
    this.frames = this.sink.samples(this.start + seconds);
    this.seeking = true;
    let settle = () => {};
    this.ready = new Promise((resolve) => (settle = resolve));
    void this.pump(run, this.frames, () => {
      this.seeking = false;
      settle();
    });
  }

  private async pump(run: number, frames: AsyncGenerator<VideoSample>, onFirst: () => void): Promise<void> {
    let first = true;
    try {
      for await (const frame of frames) {
        if (run !== this.run) {
          frame.close();
          return;
        }
        if (first) {
          this.show(frame);
          first = false;
          onFirst();
          continue;
        }
        while (run === this.run && frame.timestamp - this.start > this.clock.time) {
          await new Promise((resolve) => setTimeout(resolve, 4));
        }
        if (run !== this.run) {
          frame.close();
          return;
        }
        this.show(frame);
      }
    } catch {
      // A frame that does not decode ends the playback where it is.
    } finally {
      if (first && run === this.run) onFirst();
    }
  }
}
