// The sound of a clip played from decoded frames: the clip's audio decoded by the engine and
// scheduled on a Web Audio context, from a clip time on, a second ahead at most.
import { AudioBufferSink, type Input, type WrappedAudioBuffer } from "../media-toolkit.ts";

const AHEAD_SECONDS = 1;

export class ClipSound {
  private context: AudioContext | null = null;
  private run = 0;
  private readonly playing = new Set<AudioBufferSourceNode>();

  private constructor(
    private readonly sink: AudioBufferSink,
    /** The media time of clip time 0. */
    private readonly origin: number,
  ) {}

  /** The sound of `input`'s primary audio track, or null when it has none the engine decodes. */
  static async open(input: Input, origin: number): Promise<ClipSound | null> {
    const track = await input.getPrimaryAudioTrack();
    if (!track || !(await track.canDecode().catch(() => false))) return null;
    return new ClipSound(new AudioBufferSink(track), origin);
  }

  /** Plays from clip time `at` on, from now. */
  start(at: number): void {
    this.stop();
    const run = this.run;
    this.context ??= new AudioContext();
    const context = this.context;
    void context.resume().catch(() => {});
    const began = context.currentTime;
    void this.schedule(run, context, this.sink.buffers(this.origin + at), (media) => began + media - this.origin - at);
  }

  stop(): void {
    this.run += 1;
    for (const node of this.playing) node.stop();
    this.playing.clear();
  }

  close(): void {
    this.stop();
    void this.context?.close().catch(() => {});
    this.context = null;
  }

  private async schedule(
    run: number,
    context: AudioContext,
    buffers: AsyncGenerator<WrappedAudioBuffer>,
    when: (media: number) => number,
  ): Promise<void> {
    try {
      for await (const { buffer, timestamp } of buffers) {
        while (run === this.run && when(timestamp) - context.currentTime > AHEAD_SECONDS) {
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        if (run !== this.run) break;
        const node = context.createBufferSource();
        node.buffer = buffer;
        node.connect(context.destination);
        const at = when(timestamp);
        const late = Math.max(0, context.currentTime - at);
        if (late < buffer.duration) node.start(Math.max(at, context.currentTime), late);
        this.playing.add(node);
        node.onended = () => this.playing.delete(node);
      }
    } catch {
      // Sound that does not decode leaves the pictures playing.
    } finally {
      void buffers.return(undefined);
    }
  }
}
