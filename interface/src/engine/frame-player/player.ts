// Plays a clip from the engine's own decoded frames, for clips the web view's player refuses.
// WebKitGTK 2.50's player fails on common camera files (1080p H.264 High with AAC, HEVC phone
// clips, this program's own H.264 outputs of them: MEDIA_ERR_DECODE "Failed to send data for
// decoding") that the engine's decoder reads fine. This player offers the few members of a video
// element that the preview's playback uses, keeps time on the wall clock and draws the newest
// decoded frame that is due; its sound, while not muted, is decoded by the engine too and played
// through Web Audio (sound.ts). Frames are drawn straight into the caller's canvas, with no canvas
// of their own in between.
import { VideoSampleSink, type InputVideoTrack, type VideoSample } from "../media-toolkit.ts";
import { openInput } from "../probe.ts";
import { PlaybackClock } from "./clock.ts";
import { ClipSound } from "./sound.ts";

export class FramePlayer {
  readonly videoWidth: number;
  readonly videoHeight: number;
  private readonly clock: PlaybackClock;
  private shown: VideoSample | null = null;
  private frames: AsyncGenerator<VideoSample, void, unknown> | null = null;
  private run = 0;
  private ready: Promise<void> = Promise.resolve();
  private closed = false;
  private isMuted = true;
  private sound: Promise<ClipSound | null> | null = null;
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
    this.followSound();
  }
  /** Like a video element's: the sound is decoded only once the player is unmuted. */
  get muted(): boolean {
    return this.isMuted;
  }
  set muted(muted: boolean) {
    if (muted === this.isMuted) return;
    this.isMuted = muted;
    if (!muted) this.sound ??= ClipSound.open(this.input, this.start).catch(() => null);
    this.followSound();
  }
  get paused(): boolean {
    return this.clock.paused;
  }
  get ended(): boolean {
    return this.clock.ended;
  }

  /** Starts the clock once the frame at the current position is decoded. */
  async play(): Promise<void> {
    if (this.clock.ended) this.currentTime = 0;
    await this.ready;
    if (this.closed) return;
    this.clock.start();
    this.followSound();
  }

  pause(): void {
    this.clock.stop();
    this.followSound();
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
    void this.sound?.then((sound) => sound?.close());
    this.input.dispose();
  }

  // The sound plays while the clock runs and the player is not muted, from the clock's time.
  private followSound(): void {
    const sound = this.sound;
    if (!sound) return;
    const play = !this.isMuted && !this.clock.paused && !this.closed;
    const at = this.clock.time;
    void sound.then((ready) => {
      if (!ready || sound !== this.sound) return;
      if (play && !this.closed) ready.start(at);
      else ready.stop();
    });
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
