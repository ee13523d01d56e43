// The sound of a layered output: the item's own sound (unless muted) and every enabled audio
// layer, decoded and mixed into one buffer covering the selection.
import { AudioSampleSink, type Input, type InputAudioTrack } from "../media-toolkit.ts";
import type { AudioLayer, Layer } from "../../model/layer";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { throwIfCancelled } from "../cancel";
import { openInput } from "../probe";
import { addBlock, clampMix, createMix, sourceWindow, type MixPlanes, type MixSource } from "./mix-core";
import { LAYER_MESSAGES as M, mixTooLong } from "./messages";

export type MixItem = Pick<MediaItem, "file" | "audio" | "audioRate" | "audioChannels">;

interface OpenedSource {
  source: MixSource;
  input: Input;
  track: InputAudioTrack;
  channels: number;
}

export function enabledAudioLayers(layers: readonly Layer[]): AudioLayer[] {
  return layers.filter((layer): layer is AudioLayer => layer.enabled && layer.kind === "audio");
}

export function mixRate(item: MixItem, settings: ItemSettings): number {
  if (settings.format === "webm" || settings.format === "ogg") return 48_000;
  return settings.audioSampleRate ?? item.audioRate ?? 48_000;
}

async function openSource(source: MixSource, file: Blob, opened: OpenedSource[]): Promise<void> {
  const input = openInput(file);
  try {
    const tracks = await input.getAudioTracks();
    if (tracks.length !== 1) throw new Error(M.oneAudioTrack);
    const channels = await tracks[0].getNumberOfChannels();
    if (channels > 2) throw new Error(M.surround);
    opened.push({ source, input, track: tracks[0], channels });
  } catch (error) {
    input.dispose();
    throw error;
  }
}

async function mixSource(
  mix: MixPlanes,
  { source, track }: OpenedSource,
  end: number,
  signal?: AbortSignal,
): Promise<void> {
  const window = sourceWindow(source, mix.start, end);
  if (!window) return;
  const sink = new AudioSampleSink(track);
  for await (const sample of sink.samples(window.from, window.to)) {
    try {
      throwIfCancelled(signal);
      const planes = Array.from({ length: sample.numberOfChannels }, (_, planeIndex) => {
        const plane = new Float32Array(sample.numberOfFrames);
        sample.copyTo(plane, { planeIndex, format: "f32-planar" });
        return plane;
      });
      addBlock(mix, source, { timestamp: sample.timestamp, sampleRate: sample.sampleRate, planes });
    } finally {
      sample.close();
    }
  }
}

/**
 * The mix of the selection `settings.start` to `settings.end`: sample k is source time start + k / rate.
 * Without a channel count in the settings the mix takes the item's own count, whether or not its
 * sound is mixed, else 2: a layer never changes the output's channel layout.
 */
export async function mixLayerAudio(
  item: MixItem,
  settings: ItemSettings,
  layers: readonly Layer[],
  signal?: AbortSignal,
  maxSeconds = 60,
): Promise<MixPlanes> {
  const { start, end } = settings;
  if (end - start > maxSeconds) throw new Error(mixTooLong(maxSeconds));
  const audioLayers = enabledAudioLayers(layers);
  const replacing = audioLayers.filter((layer) => layer.mode === "replace");
  const opened: OpenedSource[] = [];
  try {
    const ownSound = item.audio && !settings.mute;
    if (ownSound) await openSource({ kind: "item", replacing }, item.file, opened);
    for (const layer of audioLayers) await openSource({ kind: "layer", layer }, layer.file, opened);
    const channels = settings.audioChannels ?? item.audioChannels ?? 2;
    const mix = createMix(end - start, mixRate(item, settings), channels, start);
    for (const source of opened) await mixSource(mix, source, end, signal);
    clampMix(mix);
    return mix;
  } finally {
    for (const { input } of opened) input.dispose();
  }
}
