// MP3 output: the web engine decodes the source's sound and renders the selection at the output
// rate and channel count, the MP3 worker encodes it with LAME at a constant bitrate, and the
// result is decoded once more to check its length.
import type { MetadataTags } from "mediabunny";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { ExportResult } from "../../model/records.ts";
import type { ExportRoad, ProgressCallback } from "../dispatch.ts";
import { abortError } from "../cancel.ts";
import { roadUnavailable } from "../messages.ts";
import { audioBitrateFor } from "../estimates/index.ts";
import { withInput } from "../probe.ts";
import {
  MP3_BITRATES,
  MP3_WORKER_MESSAGES,
  startMp3Worker,
  type Mp3Bitrate,
  type Mp3Worker,
} from "../../workers/mp3/index.ts";
import { MP3_MESSAGES } from "./messages.ts";
import {
  MP3_FALLBACK_RATE,
  MP3_LAYERED_SHARE,
  MP3_LAYERED_WAV_RATE,
  MP3_LIMITS,
  MP3_LOW_RATE,
  MP3_LOW_RATE_MAX_BITRATE,
  MP3_RATES,
} from "./meta.ts";
import { webAudio, type Mp3Audio } from "./web-audio.ts";
import { id3v2Tag } from "./id3-tag.ts";

export interface Mp3Deps {
  audio: Mp3Audio;
  /** Starts the worker that will encode the rendered samples. */
  startWorker(): Mp3Worker;
  /** The tags and pictures that the toolkit reads in a source file. */
  readTags(file: Blob): Promise<MetadataTags>;
}

const browserDeps: Mp3Deps = {
  audio: webAudio,
  startWorker: () => startMp3Worker(),
  readTags: (file) => withInput(file, (input) => input.getMetadataTags()),
};

type LayerLike = { enabled?: boolean };

function hasEnabledLayer(settings: ItemSettings): boolean {
  return ((settings.layers ?? []) as LayerLike[]).some((layer) => layer.enabled);
}

/** The table bitrate nearest to the given bits per second; of two equally near, the lower. */
export function mp3Bitrate(bitsPerSecond: number): Mp3Bitrate {
  const kbps = bitsPerSecond / 1000;
  let best: Mp3Bitrate = MP3_BITRATES[0];
  for (const rate of MP3_BITRATES) {
    if (Math.abs(rate - kbps) < Math.abs(best - kbps)) best = rate;
  }
  return best;
}

/** The output rate: the setting, else the source's rate when MP3 keeps it, else 48,000 Hz. */
export function mp3Rate(settings: ItemSettings, sourceRate: number): number {
  if (settings.audioSampleRate !== undefined) return settings.audioSampleRate;
  return MP3_RATES.includes(sourceRate) ? sourceRate : MP3_FALLBACK_RATE;
}

/** Decoding keeps the source's own rate where the item states one the engine can decode at. */
function decodeRate(item: MediaItem): number {
  const rate = item.audioRate;
  return rate !== undefined && rate >= 8_000 && rate <= 192_000 ? rate : MP3_FALLBACK_RATE;
}

/** Cancellation anywhere in an MP3 export reads like the worker's own: "AbortError: Aborted". */
function throwIfAborted(signal?: AbortSignal): void {
  if (signal?.aborted) throw abortError(MP3_WORKER_MESSAGES.aborted);
}

function checked<T>(value: T, signal?: AbortSignal): T {
  throwIfAborted(signal);
  return value;
}

/** Encodes the selection of `source` (the item's file, or a file made from it) as a constant-bitrate MP3. */
export async function encodeMp3(
  item: MediaItem,
  settings: ItemSettings,
  source: Blob,
  progress: ProgressCallback,
  signal?: AbortSignal,
  deps: Mp3Deps = browserDeps,
): Promise<ExportResult> {
  throwIfAborted(signal);
  if (!item.audio) throw new Error(MP3_MESSAGES.noAudio);
  if (item.duration > MP3_LIMITS.maxSourceSeconds || source.size > MP3_LIMITS.maxSourceBytes)
    throw new Error(MP3_MESSAGES.sourceTooLarge);
  if (hasEnabledLayer(settings)) throw new Error(MP3_MESSAGES.layers);
  const start = settings.start;
  const end = settings.end ?? item.duration;
  if (
    !Number.isFinite(start) ||
    !Number.isFinite(end) ||
    start < 0 ||
    start >= end ||
    end > item.duration + MP3_LIMITS.endTolerance
  ) {
    throw new Error(MP3_MESSAGES.trimRange);
  }

  // LAME loads in its worker, and the toolkit reads the tags, while the source decodes. The item's
  // own file holds the tags, also when `source` is a mix made from it; tags that cannot be read
  // leave the MP3 without them rather than without sound.
  const worker = deps.startWorker();
  const tags = deps.readTags(item.file).catch(() => ({}));
  try {
    const decoded = checked(await deps.audio.decode(source, decodeRate(item)), signal);
    const channels = settings.audioChannels ?? decoded.numberOfChannels;
    if (channels !== 1 && channels !== 2) throw new Error(MP3_MESSAGES.channels);
    const rate = mp3Rate(settings, item.audioRate ?? decoded.sampleRate);
    const bitrate = mp3Bitrate(audioBitrateFor(item, settings));
    if (rate < MP3_LOW_RATE && bitrate > MP3_LOW_RATE_MAX_BITRATE) throw new Error(MP3_MESSAGES.lowRateBitrate);
    const length = end - start;
    const frames = Math.ceil(length * rate);
    if (frames * channels > MP3_LIMITS.maxPcmSamples) throw new Error(MP3_MESSAGES.pcmLimit);

    const rendered = checked(await deps.audio.render(decoded, { channels, frames, rate, start, length }), signal);
    const planes: ArrayBuffer[] = [];
    for (let c = 0; c < channels; c++) planes.push(rendered.getChannelData(c).slice().buffer);
    const bytes = checked(await worker.encode({ rate, bitrate, channels: planes }, progress, signal), signal);
    const blob = new Blob([id3v2Tag(checked(await tags, signal)), bytes], { type: "audio/mpeg" });

    const check = checked(await deps.audio.decode(blob, rate), signal);
    if (check.length === 0 || Math.abs(check.duration - length) > MP3_LIMITS.durationTolerance)
      throw new Error(MP3_MESSAGES.verifyFailed);
    return { blob, bytes: blob.size };
  } finally {
    // A refusal or cancel before the samples were handed over still ends the worker.
    worker.discard();
  }
}

export interface Mp3RoadDeps extends Partial<Mp3Deps> {
  /** The layered export, which mixes an item's layers into a WAV first. */
  exportLayered: ExportRoad;
}

/**
 * The dispatcher's MP3 road. With an enabled layer the layered export first mixes the selection
 * into a 48 kHz WAV, which is then encoded as a source of its own.
 */
export function createMp3Road({ exportLayered, ...encoding }: Mp3RoadDeps): ExportRoad {
  const deps: Mp3Deps = { ...browserDeps, ...encoding };
  return async (item, settings, progress, signal) => {
    if (!hasEnabledLayer(settings)) {
      // The desktop never holds native sources; their bytes come from the phone builds' engine.
      if (item.sourceId !== undefined) throw new Error(roadUnavailable("native sources as MP3"));
      return encodeMp3(item, settings, item.file, progress, signal, deps);
    }
    // The mix keeps the settings' channels, else the item's own; the MP3 then takes the WAV's.
    const wavSettings: ItemSettings = { ...settings, format: "wav", audioSampleRate: MP3_LAYERED_WAV_RATE };
    const share = MP3_LAYERED_SHARE;
    const wav = await exportLayered(item, wavSettings, (p) => progress(share * p), signal);
    if (!wav.blob) throw new Error(roadUnavailable("native sources as MP3"));
    const length = (settings.end ?? item.duration) - settings.start;
    const { layers: _layers, ...plain } = settings;
    const mixed: MediaItem = { ...item, audio: true, duration: length, audioRate: MP3_LAYERED_WAV_RATE };
    return encodeMp3(
      mixed,
      { ...plain, start: 0, end: length },
      wav.blob,
      (p) => progress(share + (1 - share) * p),
      signal,
      deps,
    );
  };
}
