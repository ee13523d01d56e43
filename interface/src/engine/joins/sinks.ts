// The writers a join adds its frames and sound to: the toolkit's output for video and sound
// formats (checked by probing when it ends), and the GIF writer (checked by playing it again).
import {
  AudioBufferSource,
  BufferTarget,
  canEncodeAudio,
  canEncodeVideo,
  Mp4OutputFormat,
  OggOutputFormat,
  Output,
  VideoSample,
  VideoSampleSource,
  WavOutputFormat,
  WebMOutputFormat,
} from "../media-toolkit.ts";
import {
  defaultFrameEncoder,
  FramePipeline,
  GIF_MESSAGES,
  GifOutput,
  gifLoopCount,
  gifPalette,
  openUnsharedGif,
} from "../gif";
import { probeMedia, verifyDecodes } from "../probe";
import { createCanvas, framePixels } from "../still";
import { cannotEncodeAudio, cannotEncodeVideo, JOIN_MESSAGES as M, outputTooLarge } from "./messages";
import { AVC_FALLBACK_CODEC, JOIN_CONTAINERS, JOIN_DEFAULTS, JOIN_TOLERANCE } from "./meta";
import { gifJoinBuffer, gifJoinDelay, isJoinVideo, type JoinItem, type JoinOptions, type JoinPlan } from "./plan";

function outputFormatOf(format: string) {
  if (format === "webm") return new WebMOutputFormat();
  if (format === "ogg") return new OggOutputFormat();
  if (format === "wav") return new WavOutputFormat();
  return new Mp4OutputFormat();
}

/** The writer a join adds its frames and sound to. */
export interface JoinSink {
  start(): Promise<void>;
  addSound?(buffer: AudioBuffer): Promise<void>;
  /** Takes the canvas as it is now (or a whole decoded frame) for `time` on the output, lasting `duration`. */
  addFrame(canvas: HTMLCanvasElement, time: number, duration: number, whole?: VideoSample): Promise<void>;
  /** Whole decoded frames can be taken as they are. */
  readonly takesWholeFrames: boolean;
  finish(): Promise<Blob>;
  cancel(): Promise<void>;
}

export async function videoSink(
  format: string,
  plan: JoinPlan,
  canvas: HTMLCanvasElement | undefined,
  maxBytes: number,
  signal: AbortSignal,
): Promise<JoinSink> {
  const container = JOIN_CONTAINERS[format]!;
  const { width, height } = plan.frame;
  let fullCodecString: string | undefined;
  if (container.video) {
    const probe = { width, height, bitrate: plan.videoBitrate, frameRate: plan.fps };
    if (!(await canEncodeVideo(container.video, probe))) {
      const fallback =
        format === "mp4" && (await canEncodeVideo("avc", { ...probe, fullCodecString: AVC_FALLBACK_CODEC }));
      if (!fallback) throw new Error(cannotEncodeVideo(format));
      fullCodecString = AVC_FALLBACK_CODEC;
    }
  }
  if (plan.soundNeeded) {
    const ok = await canEncodeAudio(container.audio, {
      numberOfChannels: JOIN_DEFAULTS.channels,
      sampleRate: JOIN_DEFAULTS.sampleRate,
    });
    if (!ok) throw new Error(cannotEncodeAudio(container.audio));
  }
  const target = new BufferTarget();
  const output = new Output({ format: outputFormatOf(format), target });
  let video: VideoSampleSource | undefined;
  if (container.video && canvas) {
    video = new VideoSampleSource({ codec: container.video, bitrate: plan.videoBitrate, fullCodecString });
    output.addVideoTrack(video, { frameRate: plan.fps });
  }
  let audio: AudioBufferSource | undefined;
  if (plan.soundNeeded) {
    audio = new AudioBufferSource(
      container.audio === "pcm-s16"
        ? { codec: "pcm-s16" }
        : { codec: container.audio, bitrate: JOIN_DEFAULTS.audioBitrate },
    );
    output.addAudioTrack(audio);
  }
  return {
    start: () => output.start(),
    addSound: audio ? (buffer) => audio.add(buffer) : undefined,
    takesWholeFrames: true,
    async addFrame(drawn, time, duration, whole) {
      const sample = whole ?? new VideoSample(drawn, { timestamp: time, duration });
      try {
        sample.setTimestamp(time);
        sample.setDuration(duration);
        await video!.add(sample);
      } finally {
        sample.close();
      }
    },
    async finish() {
      video?.close();
      audio?.close();
      await output.finalize();
      signal.throwIfAborted();
      const bytes = target.buffer;
      if (!bytes || bytes.byteLength === 0 || bytes.byteLength > maxBytes) throw new Error(outputTooLarge(maxBytes));
      const blob = new Blob([bytes], { type: container.mime });
      const probed = await probeMedia(blob);
      const decodes = await verifyDecodes(blob).catch(() => ({ videoDecoded: false, audioDecoded: false }));
      signal.throwIfAborted();
      const soundOk = decodes.audioDecoded === plan.soundNeeded;
      const pictureOk = decodes.videoDecoded === isJoinVideo(format);
      if (!soundOk || !pictureOk || Math.abs(probed.duration - plan.length) > JOIN_TOLERANCE.duration)
        throw new Error(M.trackCheck);
      return blob;
    },
    async cancel() {
      if (output.state !== "finalized" && output.state !== "canceled") await output.cancel().catch(() => undefined);
    },
  };
}

export function gifSink(items: readonly JoinItem[], plan: JoinPlan, options: JoinOptions, maxBytes: number): JoinSink {
  const settings = options.gif ?? items[0]!.settings;
  const colors = settings.gifColors ?? 256;
  const dither = settings.gifDither ?? true;
  const transparent = options.transparent === true;
  const { width, height } = plan.frame;
  const budget = Math.ceil(plan.length * plan.fps) + items.length;
  const output = new GifOutput(
    gifJoinBuffer(width, height, budget, maxBytes),
    width,
    height,
    gifPalette(colors, transparent),
    gifLoopCount(settings),
  );
  const encoder = defaultFrameEncoder();
  const pipeline = new FramePipeline(encoder, output, budget, () => undefined);
  let frames = 0;
  const mapBuffer = (error: unknown) => {
    if (error instanceof Error && error.message === GIF_MESSAGES.buffer) throw new Error(M.gifBuffer);
    throw error;
  };
  return {
    start: async () => undefined,
    takesWholeFrames: false,
    async addFrame(canvas, time, duration) {
      const delay = gifJoinDelay(time, duration);
      if (delay === 0) return;
      if (++frames > 300) throw new Error(M.gifTooManyFrames);
      const rgba = framePixels(canvas);
      await pipeline.add({ rgba, width, height, colors, dither, transparent, delay, disposal: 2 }).catch(mapBuffer);
    },
    async finish() {
      await pipeline.drain().catch(mapBuffer);
      encoder.close();
      const blob = output.finish();
      const player = await openUnsharedGif(blob, true);
      try {
        await player.draw(createCanvas(width, height), 0);
        if (Math.abs(player.duration - plan.length) > JOIN_TOLERANCE.gifDuration) throw new Error(M.gifDuration);
      } finally {
        player.close();
      }
      return blob;
    },
    async cancel() {
      encoder.close();
    },
  };
}
