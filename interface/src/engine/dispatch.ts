// The rule order of the export dispatcher: picks the road for an item and its settings (the
// first rule that decides wins) and runs it. The roads themselves are handed in; the table of
// this build is road-table.ts.
import { isImageFormat } from "../model/formats.ts";
import type { Layer } from "../model/layer.ts";
import type { ItemSettings, MediaItem } from "../model/media-item.ts";
import type { ExportResult } from "../model/records.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";
import { throwIfCancelled } from "./cancel.ts";

export type ProgressCallback = (fraction: number) => void;

/** Every road has this shape: item, settings, progress callback, optional abort signal. */
export type ExportRoad = (
  item: MediaItem,
  settings: ItemSettings,
  progress: ProgressCallback,
  signal?: AbortSignal,
) => Promise<ExportResult>;

/** The roads and checks the dispatcher routes to; tests and later modules replace them. */
export interface DispatchRoads {
  /** The layers' own validation (fails with its own sentences). */
  validateLayers(layers: readonly Layer[]): void;
  /** A still image or GIF source made into an MP4 or WebM clip. */
  encodeVisualClip: ExportRoad;
  /** Whether a native full-resolution photo is needed, and that export. */
  needsNativePhotoExport(item: MediaItem, settings: ItemSettings): boolean;
  nativePhotoExport: ExportRoad;
  /** MP3 output (with or without layers). */
  exportMp3: ExportRoad;
  /** ICO icon files. */
  exportIcon: ExportRoad;
  /** PNG, JPEG, WebP or AVIF: one still, or an image sequence packed as ZIP. */
  exportImage: ExportRoad;
  /** Animated GIF output. */
  exportGif: ExportRoad;
  /** Any enabled layer: the layered export. */
  exportLayered: ExportRoad;
  /** A clip of a source held by the native media engine. */
  exportNativeClip: ExportRoad;
  /** One toolkit conversion. */
  exportConversion: ExportRoad;
}

/** One export as the rules see it. */
interface Job {
  item: MediaItem;
  settings: ItemSettings;
  progress: ProgressCallback;
  signal?: AbortSignal;
  roads: DispatchRoads;
  isGifSource: boolean;
  isNative: boolean;
  imageFormat: boolean;
}

/** A rule fails, answers the export by running a road, or passes (undefined) to the next rule. */
type Rule = (job: Job) => Promise<ExportResult> | undefined;

function enabledLayers(settings: ItemSettings): Layer[] {
  return (settings.layers ?? []).filter((layer) => layer.enabled);
}

function run(road: ExportRoad, job: Job): Promise<ExportResult> {
  return road(job.item, job.settings, job.progress, job.signal);
}

/** Runs a road that does not check for a cancel at its own end, and checks after it. */
async function runThenCheckCancelled(road: ExportRoad, job: Job): Promise<ExportResult> {
  const result = await run(road, job);
  throwIfCancelled(job.signal);
  return result;
}

const notCancelledAndLayersValid: Rule = ({ signal, settings, roads }) => {
  throwIfCancelled(signal);
  roads.validateLayers(settings.layers ?? []);
  return undefined;
};

const stillOrGifAsVideo: Rule = (job) => {
  const { format } = job.settings;
  if ((format === "mp4" || format === "webm") && (job.item.kind === "image" || job.isGifSource)) {
    return run(job.roads.encodeVisualClip, job);
  }
  return undefined;
};

const gifSourceNeedsPictureFormat: Rule = ({ isGifSource, settings, imageFormat }) => {
  if (isGifSource && settings.format !== "gif" && !imageFormat) throw new Error(MSG.gifSourceFormats);
  return undefined;
};

const nativeFullResolutionPhoto: Rule = (job) =>
  job.roads.needsNativePhotoExport(job.item, job.settings) ? run(job.roads.nativePhotoExport, job) : undefined;

const mp3Output: Rule = (job) => (job.settings.format === "mp3" ? run(job.roads.exportMp3, job) : undefined);

const noAudioLayersOnPictures: Rule = ({ imageFormat, settings }) => {
  if ((imageFormat || settings.format === "gif") && enabledLayers(settings).some((layer) => layer.kind === "audio")) {
    throw new Error(MSG.audioLayersNeedMedia);
  }
  return undefined;
};

const nativeSourcesSkipWebFormats: Rule = ({ isNative, settings: { format } }) => {
  if (isNative && (format === "webp" || format === "avif" || format === "ico")) throw new Error(MSG.nativeWebFormats);
  return undefined;
};

const iconOutput: Rule = (job) =>
  job.settings.format === "ico" ? runThenCheckCancelled(job.roads.exportIcon, job) : undefined;

const imageOutput: Rule = (job) => (job.imageFormat ? runThenCheckCancelled(job.roads.exportImage, job) : undefined);

const gifOutput: Rule = (job) =>
  job.settings.format === "gif" ? runThenCheckCancelled(job.roads.exportGif, job) : undefined;

const noColorEditOfVideo: Rule = ({ item, settings }) => {
  if (item.kind === "video" && settings.colorEdit && settings.colorEdit.mode !== "none") {
    throw new Error(MSG.colorEditVideo);
  }
  return undefined;
};

const layeredOutput: Rule = (job) =>
  enabledLayers(job.settings).length > 0 ? run(job.roads.exportLayered, job) : undefined;

const stillNeedsImageFormat: Rule = ({ item }) => {
  if (item.kind === "image") throw new Error(MSG.stillNeedsImageFormat);
  return undefined;
};

const nativeClip: Rule = (job) => {
  if (!job.isNative) return undefined;
  const { format } = job.settings;
  if (format !== "mp4" && format !== "m4a") throw new Error(MSG.nativeClipFormats);
  return run(job.roads.exportNativeClip, job);
};

/** What no earlier rule decided: one toolkit conversion. */
const toolkitConversion = (job: Job): Promise<ExportResult> => runThenCheckCancelled(job.roads.exportConversion, job);

/** The rules in the order they are asked; after them `toolkitConversion` decides. */
const RULES: readonly Rule[] = [
  notCancelledAndLayersValid,
  stillOrGifAsVideo,
  gifSourceNeedsPictureFormat,
  nativeFullResolutionPhoto,
  mp3Output,
  noAudioLayersOnPictures,
  nativeSourcesSkipWebFormats,
  iconOutput,
  imageOutput,
  gifOutput,
  noColorEditOfVideo,
  layeredOutput,
  stillNeedsImageFormat,
  nativeClip,
];

const noop: ProgressCallback = () => {};

/** Builds `exportItem` over the given roads. */
export function createExportItem(roads: DispatchRoads) {
  return async function exportItem(
    item: MediaItem,
    settings: ItemSettings,
    onProgress?: ProgressCallback,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const job: Job = {
      item,
      settings,
      progress: onProgress ?? noop,
      signal,
      roads,
      isGifSource: item.inputFormat === "GIF",
      isNative: item.sourceId !== undefined,
      imageFormat: isImageFormat(settings.format),
    };
    for (const rule of RULES) {
      const answer = rule(job);
      if (answer) return answer;
    }
    return toolkitConversion(job);
  };
}
