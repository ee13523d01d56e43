// Playback of the comparison's section with the source and the output kept in step: the hidden
// players (video elements, GIF players, or the engine's frame player for a clip the web view
// refuses), the frame loop that draws them into the panes' canvases, the output's resync, the
// watch for a player that stops moving, GIF looping and the position committed at the end.
import { tick } from "svelte";
import type { GifPlayer } from "../../engine/gif";
import type { FramePlayer } from "../../engine/frame-player";
import type { MediaItem } from "../../model/media-item";
import { errorText } from "../messages";
import {
  canvasSize,
  committedPosition,
  hasStalled,
  needsResync,
  playbackStart,
  type Range,
  type ShownPreview,
  type StallMark,
} from "./comparison-model";
import { COMPARISON_TEXTS as T, type PreviewView } from "./messages";
import { metadata, openFrames, type ClipPlayer } from "./players";

/** What playback reads from the panel, and where it reports. */
export interface PlaybackFacts {
  item(): MediaItem;
  shown(): ShownPreview | null;
  view(): PreviewView;
  section(): Range;
  /** Playback is possible now. */
  playable(): boolean;
  /** The source is a GIF, played through a GIF player. */
  gifSource(): boolean;
  /** The source player's address. */
  sourceUrl(): string;
  commitPosition(position: number): void;
  showError(text: string): void;
}

type Role = "source" | "output";

export class SyncedPlayback {
  playing = $state(false);
  starting = $state(false);
  playersMounted = $state(false);
  /** The playback position on the source timeline, seconds. */
  playbackTime = $state(0);
  sourceVideo = $state<HTMLVideoElement>();
  outputVideo = $state<HTMLVideoElement>();
  sourceCanvas = $state<HTMLCanvasElement>();
  outputCanvas = $state<HTMLCanvasElement>();
  sourceGif = $state.raw<GifPlayer | null>(null);
  outputGif = $state.raw<GifPlayer | null>(null);
  // Clips the web view's player refused play from the engine's decoded frames (see frame-player).
  sourceFrames = $state.raw<FramePlayer | null>(null);
  outputFrames = $state.raw<FramePlayer | null>(null);

  /** Invalidates a start still in flight. */
  private generation = 0;
  /** Loop repetitions still to play for a GIF output with a repeat count. */
  private repeatsLeft = 0;
  private frame = 0;
  private clock = { wall: 0, from: 0 };
  // Clips this panel's player refused: they play from decoded frames from the start next time.
  private readonly refused = new WeakSet<Blob>();
  // This engine's player may also stop moving without reporting an error: that counts as a refusal.
  private readonly stalls: Record<Role, StallMark> = {
    source: { time: -1, since: 0 },
    output: { time: -1, since: 0 },
  };
  private previousView: PreviewView = "slider";

  constructor(private readonly facts: PlaybackFacts) {}

  private get format() {
    return this.facts.item().settings.format;
  }

  private sourcePlayer = (): ClipPlayer | undefined => this.sourceFrames ?? this.sourceVideo;
  private outputPlayer = (): ClipPlayer | undefined => this.outputFrames ?? this.outputVideo;
  private sourceClip = (): Blob => this.facts.shown()?.sourceClip ?? this.facts.item().file;
  private sourceOffset = () => {
    const shown = this.facts.shown();
    return shown?.sourceClip ? (shown.start ?? 0) : 0;
  };

  /** The source plays unless the output view shows a video output alone. */
  needsSource = () => this.facts.view() !== "output" || this.format === "gif";

  /** The frame players are muted as the video elements they stand in for. */
  muteFrames(sound: boolean, view: PreviewView): void {
    if (this.sourceFrames) this.sourceFrames.muted = !(sound && view === "original");
    if (this.outputFrames) this.outputFrames.muted = !(sound && view !== "original");
  }

  /** Leaving the output view while the source is paused stops playback. */
  viewChanged(now: PreviewView): void {
    const source = this.sourcePlayer();
    if (this.playing && this.previousView === "output" && now !== "output" && (!source || source.paused)) {
      this.stop(true);
    }
    this.previousView = now;
  }

  /** The engine's player of a clip the web view cannot play, or the unavailable text when neither can. */
  private framesOf(clip: Blob | undefined, at: number): Promise<FramePlayer> {
    this.refused.add(clip ?? this.facts.item().file);
    return openFrames(clip, at);
  }

  /** A player failed while starting or playing: go on from decoded frames, or stop and say so. */
  playerFailed = async (role: Role) => {
    const mine = this.generation;
    if (!(this.playing || this.starting)) return;
    const video = role === "source" ? this.sourceVideo : this.outputVideo;
    if (!video || (role === "source" ? this.sourceFrames : this.outputFrames)) return;
    try {
      const frames = await this.framesOf(
        role === "source" ? this.sourceClip() : this.facts.shown()?.clip,
        video.currentTime,
      );
      if (mine !== this.generation) return frames.close();
      if (role === "source") this.sourceFrames = frames;
      else this.outputFrames = frames;
      if (this.playing) await frames.play();
    } catch (error) {
      if (mine === this.generation) this.fail(error);
    }
  };

  /** Play, or stop with the position committed. */
  toggle = async () => {
    if (this.playing) {
      this.stop(true);
      return;
    }
    if (this.starting || !this.facts.playable()) return;
    const mine = ++this.generation;
    this.starting = true;
    this.facts.showError("");
    const { facts } = this;
    const needSource = this.needsSource();
    try {
      if (needSource && !facts.sourceUrl() && !facts.gifSource()) throw new Error(T.originalUnavailable);
      const { settings } = facts.item();
      this.repeatsLeft = settings.gifLoop === "repeat" ? (settings.gifRepeat ?? 1) : 0;
      const { openGif } = await import("../../engine/gif");
      const outputClip = facts.shown()?.clip;
      const [fromSource, fromOutput] = await Promise.all([
        needSource && facts.gifSource() ? openGif(facts.item().file) : null,
        this.format === "gif" && outputClip ? openGif(outputClip) : null,
      ]);
      this.sourceGif = fromSource;
      this.outputGif = fromOutput;
      if (mine !== this.generation) return this.closeGifs();
      if (needSource && !facts.gifSource() && this.refused.has(this.sourceClip())) {
        this.sourceFrames = await this.framesOf(this.sourceClip(), 0);
      }
      const refusedClip = facts.shown()?.clip;
      if (refusedClip && this.format !== "gif" && this.refused.has(refusedClip)) {
        this.outputFrames = await this.framesOf(refusedClip, 0);
      }
      if (mine !== this.generation) return this.stopFrames();
      this.playersMounted = true;
      await tick();
      if ((needSource && !this.sourcePlayer() && !this.sourceGif) || (!needSource && !this.outputPlayer())) {
        throw new Error(T.playerUnavailable);
      }
      const [sourcePlays, outputPlays] = await Promise.all([
        needSource && this.sourceVideo ? metadata(this.sourceVideo) : true,
        this.outputVideo ? metadata(this.outputVideo) : true,
      ]);
      if (!sourcePlays) this.sourceFrames = await this.framesOf(this.sourceClip(), 0);
      if (!outputPlays) this.outputFrames = await this.framesOf(facts.shown()?.clip, 0);
      if (mine !== this.generation) return this.stopFrames();
      const section = facts.section();
      const from = playbackStart(facts.item().cursor, section);
      const source = this.sourcePlayer();
      const output = this.outputPlayer();
      if (source && needSource) source.currentTime = Math.max(0, from - this.sourceOffset());
      if (output) output.currentTime = Math.max(0, from - section.start);
      this.clock = { wall: performance.now(), from };
      this.playbackTime = from;
      await Promise.all([needSource ? source?.play() : null, output?.play()]);
      if (mine !== this.generation) {
        source?.pause();
        output?.pause();
        return;
      }
      this.playing = true;
      this.starting = false;
      this.frame = requestAnimationFrame(this.step);
    } catch (error) {
      if (mine !== this.generation) return;
      this.stop(false);
      this.facts.showError(errorText(error));
    }
  };

  private drawVideo(video: ClipPlayer, canvas: HTMLCanvasElement | undefined) {
    if (!canvas || !video.videoWidth) return;
    const wanted = canvasSize(video.videoWidth, video.videoHeight);
    if (canvas.width !== wanted.width || canvas.height !== wanted.height) {
      canvas.width = wanted.width;
      canvas.height = wanted.height;
    }
    const context = canvas.getContext("2d")!;
    if (video instanceof HTMLVideoElement) context.drawImage(video, 0, 0, canvas.width, canvas.height);
    else video.draw(context);
  }

  private drawGif(player: GifPlayer, canvas: HTMLCanvasElement | undefined, time: number) {
    if (!canvas) return;
    player.draw(canvas, time).catch((error: Error) => {
      if (error.name !== "AbortError") this.fail(error);
    });
  }

  private fail = (error: unknown) => {
    this.stop(false);
    this.facts.showError(errorText(error));
  };

  /** One animation frame of playback. */
  private step = () => {
    if (!this.playing) return;
    try {
      const item = this.facts.item();
      const section = this.facts.section();
      const format = this.format;
      const outputTimed = this.facts.view() === "output" && format !== "gif";
      const elapsed = (performance.now() - this.clock.wall) / 1000;
      const source = this.sourcePlayer();
      const output = this.outputPlayer();
      let time: number;
      if (outputTimed && output) time = section.start + output.currentTime;
      else if (this.sourceGif) time = this.clock.from + elapsed;
      else if (source) time = source.currentTime + this.sourceOffset();
      else if (this.outputGif) time = this.clock.from + elapsed;
      else time = section.start;
      const leading = outputTimed ? output : source;
      if (time >= section.end - 0.015 || leading?.ended) {
        const forever = (item.settings.gifLoop ?? "forever") === "forever";
        if (format === "gif" && (forever || this.repeatsLeft > 0)) {
          if (!forever) this.repeatsLeft -= 1;
          if (source) {
            source.currentTime = Math.max(0, section.start - this.sourceOffset());
            source.play().catch(this.fail);
          }
          this.clock = { wall: performance.now(), from: section.start };
          time = section.start;
        } else {
          this.stop(!this.facts.shown()?.sourceClip);
          return;
        }
      }
      // A seek still under way is not sought again: the output would never catch up.
      if (output && !output.seeking && needsResync(output.currentTime, time, section.start)) {
        output.currentTime = Math.max(0, time - section.start);
      }
      this.playbackTime = time;
      this.watchStall("source", source);
      this.watchStall("output", output);
      if (this.sourceGif) this.drawGif(this.sourceGif, this.sourceCanvas, time);
      else if (source) this.drawVideo(source, this.sourceCanvas);
      if (this.outputGif) this.drawGif(this.outputGif, this.outputCanvas, time - section.start);
      else if (output) this.drawVideo(output, this.outputCanvas);
      this.frame = requestAnimationFrame(this.step);
    } catch (error) {
      this.fail(error);
    }
  };

  private watchStall(role: Role, player: ClipPlayer | undefined) {
    if (!(player instanceof HTMLVideoElement)) return;
    const running = !player.paused && !player.seeking && !player.ended;
    if (hasStalled(this.stalls[role], player.currentTime, performance.now(), running)) void this.playerFailed(role);
  }

  // The players are shared with the file's other roads (export, joins); they are only let go here.
  private closeGifs() {
    this.sourceGif = this.outputGif = null;
  }

  private stopFrames() {
    this.sourceFrames?.close();
    this.outputFrames?.close();
    this.sourceFrames = this.outputFrames = null;
  }

  /** Stops playback; with `commit`, a playback that ran commits its position. */
  stop = (commit: boolean) => {
    this.generation += 1;
    cancelAnimationFrame(this.frame);
    this.sourceVideo?.pause();
    this.outputVideo?.pause();
    const wasPlaying = this.playing;
    this.playing = false;
    this.starting = false;
    this.playersMounted = false;
    this.closeGifs();
    this.stopFrames();
    for (const mark of Object.values(this.stalls)) mark.time = -1;
    if (commit && wasPlaying && Number.isFinite(this.playbackTime)) {
      this.facts.commitPosition(committedPosition(this.playbackTime, this.facts.item().settings));
    }
  };
}
