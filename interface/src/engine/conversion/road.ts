// The road of every plain video and audio output: one toolkit conversion of the item's file.
import type { Conversion } from "mediabunny";
import { SETTING_DEFAULTS } from "../../model/defaults.ts";
import { isAudioFormat, isConversionFormat } from "../../model/formats.ts";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { ConversionJob, ExportResult } from "../../model/records.ts";
import { convertWithToolkit } from "./convert.ts";
import { CONVERSION_MESSAGES as MSG } from "./messages.ts";
import { validateConversionJob } from "./job.ts";
import { audioBitrateFor, mixedDownChannels, outputDimensions, videoBitrateFor } from "../estimates/index.ts";
import type { ProgressCallback } from "../dispatch.ts";

export interface ConversionSizing {
  outputDimensions: typeof outputDimensions;
  videoBitrateFor: typeof videoBitrateFor;
  audioBitrateFor: typeof audioBitrateFor;
}

const defaultSizing: ConversionSizing = { outputDimensions, videoBitrateFor, audioBitrateFor };

/** The conversion job that an item and its settings ask for. */
export function conversionJobFor(
  item: MediaItem,
  settings: ItemSettings,
  sizing: ConversionSizing = defaultSizing,
): ConversionJob {
  // Every other format has its own road before this one; what reaches here unknown (a batch
  // value that no output type stands for) gets a sentence, not a failed table lookup.
  const format = settings.format;
  if (!isConversionFormat(format)) throw new Error(MSG.chooseFormat);
  const job: ConversionJob = { format, start: settings.start, rotate: 0, mute: settings.mute ?? false };
  if (settings.end !== undefined) job.end = settings.end;
  const hasWidth = item.width > 0;
  if (hasWidth && !isAudioFormat(format)) {
    const { width, height, fit } = sizing.outputDimensions(item, settings);
    job.width = width;
    job.height = height;
    job.fit = fit;
  }
  if (hasWidth) job.videoBitrate = sizing.videoBitrateFor(item, settings);
  job.audioBitrate = sizing.audioBitrateFor(item, settings);
  const sampleRate = format === "ogg" || format === "webm" ? SETTING_DEFAULTS.opusSampleRate : settings.audioSampleRate;
  if (sampleRate !== undefined) job.audioSampleRate = sampleRate;
  // Absent keeps the source's layout, unless its encoder cannot take that many channels.
  const channels = settings.audioChannels ?? mixedDownChannels(format, item.audioChannels);
  if (channels !== undefined) job.audioChannels = channels;
  return job;
}

/** Connects an abort signal to a running conversion, also when it was aborted already. */
export function cancelOnAbort(
  signal: AbortSignal | undefined,
  conversion: Pick<Conversion, "cancel" | "state">,
): () => void {
  if (!signal) return () => {};
  const cancel = () => {
    if (conversion.state === "idle" || conversion.state === "executing") void conversion.cancel();
  };
  if (signal.aborted) {
    cancel();
    return () => {};
  }
  signal.addEventListener("abort", cancel, { once: true });
  return () => signal.removeEventListener("abort", cancel);
}

export function makeConversionRoad(
  convert: typeof convertWithToolkit = convertWithToolkit,
  sizing: ConversionSizing = defaultSizing,
) {
  return async function exportConversion(
    item: MediaItem,
    settings: ItemSettings,
    progress: ProgressCallback,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const job = conversionJobFor(item, settings, sizing);
    validateConversionJob(job);
    let detach = () => {};
    try {
      const { blob } = await convert(item.file, job, progress, (conversion) => {
        detach = cancelOnAbort(signal, conversion);
      });
      return { blob, bytes: blob.size };
    } finally {
      detach();
    }
  };
}

export const exportConversion = makeConversionRoad();
