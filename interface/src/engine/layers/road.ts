// Layered video and audio outputs: every frame rendered at 30 per second with the visual layers
// drawn on it, the item's sound and its audio layers mixed into one buffer, both encoded by the
// toolkit's writer and the result checked by probing.
import {
  AudioBufferSource,
  BufferTarget,
  Mp4OutputFormat,
  OggOutputFormat,
  Output,
  Quality,
  VideoSample,
  VideoSampleSource,
  WavOutputFormat,
  WebMOutputFormat,
  type AudioCodec,
  type VideoCodec,
} from "../media-toolkit.ts";
import type { Layer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { throwIfCancelled } from "../cancel";
import type { ProgressCallback } from "../dispatch";
import { audioBitrateFor } from "../estimates/index.ts";
import { openInput, probeMedia } from "../probe";
import type { OutputFrames } from "../still/index";
import { SCALED_ENCODER_MARK } from "../webkit-fixes/index.ts";
import { layeredFrames, type LayeredFrames } from "./layered-frames";
import { LAYER_MESSAGES as M } from "./messages";
import { LAYERED_OUTPUT } from "./meta";
import { enabledAudioLayers, mixLayerAudio } from "./mix";
import type { MixPlanes } from "./mix-core";
import { prepareLayers, type PreparedLayerSet } from "./prepare";
import { validateLayers } from "./validate";

/** Opens the output frames without layers at the given rising times. */
export type OpenFrames = (times: readonly number[]) => Promise<OutputFrames>;

export type LayeredItem = Pick<
  MediaItem,
  | "kind"
  | "file"
  | "audio"
  | "audioRate"
  | "audioChannels"
  | "audioBitrate"
  | "sourceId"
  | "width"
  | "height"
  | "duration"
  | "videoBitrate"
>;

interface Container {
  format: () => Mp4OutputFormat | WebMOutputFormat | OggOutputFormat | WavOutputFormat;
  video?: VideoCodec;
  audio: AudioCodec;
  mime: string;
}

const CONTAINERS: Record<string, Container> = {
  mp4: { format: () => new Mp4OutputFormat(), video: "avc", audio: "aac", mime: "video/mp4" },
  webm: { format: () => new WebMOutputFormat(), video: "vp9", audio: "opus", mime: "video/webm" },
  m4a: { format: () => new Mp4OutputFormat(), audio: "aac", mime: "audio/mp4" },
  ogg: { format: () => new OggOutputFormat(), audio: "opus", mime: "audio/ogg" },
  wav: { format: () => new WavOutputFormat(), audio: "pcm-s16", mime: "audio/wav" },
};

async function checkSourceTracks(file: Blob): Promise<void> {
  const input = openInput(file);
  try {
    const [video, audio] = await Promise.all([input.getVideoTracks(), input.getAudioTracks()]);
    if (video.length > 1 || audio.length > 1) throw new Error(M.oneTrackEach);
  } finally {
    input.dispose();
  }
}

/** The mix as a web-audio buffer for the toolkit's audio source. */
export function toAudioBuffer(mix: MixPlanes): AudioBuffer {
  const buffer = new AudioBuffer({
    length: Math.max(1, mix.planes[0].length),
    numberOfChannels: mix.planes.length,
    sampleRate: mix.rate,
  });
  mix.planes.forEach((plane, channel) => buffer.copyToChannel(plane as Float32Array<ArrayBuffer>, channel));
  return buffer;
}

/** The checks that come before any decoding, in their order. */
async function checkLayered(item: LayeredItem, settings: ItemSettings, layers: readonly Layer[]): Promise<Container> {
  validateLayers(layers);
  if (item.sourceId !== undefined) throw new Error(M.nativeLayered);
  if (item.file) await checkSourceTracks(item.file);
  const length = settings.end - settings.start;
  if (!(length > 0) || length > LAYERED_OUTPUT.maxSeconds) throw new Error(M.tooLong);
  const container = CONTAINERS[settings.format];
  const soundOnly = settings.format === "wav" || settings.format === "m4a" || settings.format === "ogg";
  if (soundOnly && layers.some((layer) => layer.enabled && layer.kind !== "audio"))
    throw new Error(M.visualNeedsPicture);
  if (!container) throw new Error(M.container);
  return container;
}

export async function exportLayered(
  item: LayeredItem,
  settings: ItemSettings,
  openFrames: OpenFrames,
  videoBitrate: number,
  onProgress: ProgressCallback,
  signal?: AbortSignal,
): Promise<Blob> {
  const layers = settings.layers ?? [];
  const container = await checkLayered(item, settings, layers);
  const { start } = settings;
  const length = settings.end - start;
  const fps = LAYERED_OUTPUT.frameRate;

  const target = new BufferTarget();
  const output = new Output({ format: container.format(), target });
  const frameCount = container.video ? Math.ceil(length * fps - 1e-9) : 0;
  const timingOf = (offset: number) => ({ timestamp: offset, duration: Math.min(1 / fps, length - offset) });
  let prepared: PreparedLayerSet | undefined;
  let frames: OutputFrames | undefined;
  let reading: LayeredFrames | undefined;
  let first: VideoSample | undefined;
  try {
    let video: VideoSampleSource | undefined;
    if (container.video) {
      frames = await openFrames(Array.from({ length: frameCount }, (_, w) => start + w / fps));
    }
    prepared = await prepareLayers(layers);
    if (frames) {
      reading = layeredFrames(frames, prepared);
      first = await reading.next(start, timingOf(0));
      video = new VideoSampleSource({
        codec: container.video!,
        bitrate: new Quality({ bitrate: videoBitrate }),
        // The encoder scales the source's frames itself (see encoder-scaling.ts).
        ...(reading.scaled ? { hardwareAcceleration: SCALED_ENCODER_MARK } : {}),
        // A frame that left the first frame's road (a source that changes its picture size on the
        // way) is drawn at the output size and stretched to the first frame's size here.
        sizeChangeBehavior: "fill",
      });
      output.addVideoTrack(video, { frameRate: fps });
    }
    let audio: AudioBufferSource | undefined;
    if ((item.audio && !settings.mute) || enabledAudioLayers(layers).length > 0) {
      const bitrate =
        container.audio === "pcm-s16" ? {} : { bitrate: new Quality({ bitrate: audioBitrateFor(item, settings) }) };
      audio = new AudioBufferSource({ codec: container.audio, ...bitrate });
      output.addAudioTrack(audio);
    }

    throwIfCancelled(signal);
    const mix = audio ? await mixLayerAudio(item, settings, layers) : undefined;
    throwIfCancelled(signal);
    await output.start();
    if (audio && mix) await audio.add(toAudioBuffer(mix));

    if (video && reading) {
      for (let w = 0; w < frameCount; w++) {
        throwIfCancelled(signal);
        const offset = w / fps;
        const sample = first ?? (await reading.next(start + offset, timingOf(offset)));
        first = undefined;
        try {
          await video.add(sample);
        } finally {
          sample.close();
        }
        onProgress(offset / length);
      }
    }
    video?.close();
    audio?.close();
    await output.finalize();
    const bytes = target.buffer;
    if (!bytes || bytes.byteLength === 0) throw new Error(M.noOutput);
    onProgress(1);

    const blob = new Blob([bytes], { type: container.mime });
    const probed = await probeMedia(blob);
    const hasVideo = probed.tracks.some((track) => track.type === "video");
    const hasAudio = probed.tracks.some((track) => track.type === "audio");
    if (hasVideo !== Boolean(video) || hasAudio !== Boolean(audio)) throw new Error(M.missingTrack);
    if (Math.abs(probed.duration - length) > LAYERED_OUTPUT.durationTolerance) throw new Error(M.duration);
    return blob;
  } catch (error) {
    if (output.state !== "finalized" && output.state !== "canceled") await output.cancel().catch(() => undefined);
    throw error;
  } finally {
    first?.close();
    reading?.close();
    prepared?.close();
    await frames?.close().catch(() => undefined);
  }
}

/** The dispatcher's road: the output frames without layers, at the item's video bitrate. */
export function createLayeredRoad(deps: {
  openOutputFrames(item: MediaItem, settings: ItemSettings, times: readonly number[]): Promise<OutputFrames>;
  videoBitrateFor(item: MediaItem, settings: ItemSettings): number;
}) {
  return async (
    item: MediaItem,
    settings: ItemSettings,
    progress: ProgressCallback,
    signal?: AbortSignal,
  ): Promise<ExportResult> => {
    const blob = await exportLayered(
      item,
      settings,
      (times) => deps.openOutputFrames(item, settings, times),
      item.width > 0 ? deps.videoBitrateFor(item, settings) : 0,
      progress,
      signal,
    );
    return { blob, bytes: blob.size };
  };
}
