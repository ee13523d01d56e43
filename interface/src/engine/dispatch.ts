// The rule order of the export dispatcher: picks the road for an item and its settings (the
// first rule that matches decides) and runs it. The roads themselves are handed in.
import type { ItemSettings, MediaItem } from "../workspace/item.ts";
import type { ExportResult } from "./records.ts";
import { MSG } from "./messages.ts";
import { throwIfCancelled } from "./cancel.ts";
import { isImageFormat } from "./still/quality.ts";

export type ProgressCallback = (fraction: number) => void;

/** Every road has this shape: item, settings, progress callback, optional abort signal. */
export type ExportRoad = (
  item: MediaItem,
  settings: ItemSettings,
  progress: ProgressCallback,
  signal?: AbortSignal,
) => Promise<ExportResult>;

/** The part of a layer the dispatcher reads. */
type LayerLike = { enabled?: boolean; kind?: string };

/** The roads and checks the dispatcher routes to; tests and later modules replace them. */
export interface ExportRoads {
  /** Rule 1: the layers' own validation (fails with its own sentences). */
  validateLayers(layers: readonly unknown[]): void;
  /** Rule 2: a still image or GIF source made into an MP4 or WebM clip. */
  encodeVisualClip: ExportRoad;
  /** Rule 4: whether a native full-resolution photo is needed, and that export. */
  needsNativePhotoExport(item: MediaItem, settings: ItemSettings): boolean;
  nativePhotoExport: ExportRoad;
  /** Rule 5: MP3 output (with or without layers). */
  exportMp3: ExportRoad;
  /** Rule 8: ICO icon files. */
  exportIcon: ExportRoad;
  /** Rule 9: PNG, JPEG, WebP or AVIF: one still, or an image sequence packed as ZIP. */
  exportImage: ExportRoad;
  /** Rule 10: animated GIF output. */
  exportGif: ExportRoad;
  /** Rule 12: any enabled layer: the layered export. */
  exportLayered: ExportRoad;
  /** Rule 14: a clip of a source held by the native media engine. */
  exportNativeClip: ExportRoad;
  /** Rule 15: one toolkit conversion. */
  exportConversion: ExportRoad;
}

const AUDIO_FORMATS = new Set(["wav", "m4a", "ogg", "mp3"]);

export function isAudioFormat(format: string): boolean {
  return AUDIO_FORMATS.has(format);
}

function enabledLayers(settings: ItemSettings): LayerLike[] {
  return ((settings.layers ?? []) as LayerLike[]).filter((layer) => layer.enabled);
}

const noop: ProgressCallback = () => {};

/** Builds `exportItem` over the given roads. */
export function createExportItem(roads: ExportRoads) {
  return async function exportItem(
    item: MediaItem,
    settings: ItemSettings,
    onProgress?: ProgressCallback,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const progress = onProgress ?? noop;
    const { format } = settings;
    const isGifSource = item.inputFormat === "GIF";
    const isNative = item.sourceId !== undefined;
    const imageFormat = isImageFormat(format);

    // 1
    throwIfCancelled(signal);
    roads.validateLayers(settings.layers ?? []);
    // 2
    if ((format === "mp4" || format === "webm") && (item.kind === "image" || isGifSource)) {
      return roads.encodeVisualClip(item, settings, progress, signal);
    }
    // 3
    if (isGifSource && format !== "gif" && !imageFormat) throw new Error(MSG.gifSourceFormats);
    // 4
    if (roads.needsNativePhotoExport(item, settings)) return roads.nativePhotoExport(item, settings, progress, signal);
    // 5
    if (format === "mp3") return roads.exportMp3(item, settings, progress, signal);
    // 6
    if ((imageFormat || format === "gif") && enabledLayers(settings).some((layer) => layer.kind === "audio")) {
      throw new Error(MSG.audioLayersNeedMedia);
    }
    // 7
    if (isNative && (format === "webp" || format === "avif" || format === "ico")) throw new Error(MSG.nativeWebFormats);
    // 8
    if (format === "ico") return finished(await roads.exportIcon(item, settings, progress, signal), signal);
    // 9
    if (imageFormat) return finished(await roads.exportImage(item, settings, progress, signal), signal);
    // 10
    if (format === "gif") return finished(await roads.exportGif(item, settings, progress, signal), signal);
    // 11
    if (item.kind === "video" && settings.colorEdit && settings.colorEdit.mode !== "none") {
      throw new Error(MSG.colorEditVideo);
    }
    // 12
    if (enabledLayers(settings).length > 0) return roads.exportLayered(item, settings, progress, signal);
    // 13
    if (item.kind === "image") throw new Error(MSG.stillNeedsImageFormat);
    // 14
    if (isNative) {
      if (format !== "mp4" && format !== "m4a") throw new Error(MSG.nativeClipFormats);
      return roads.exportNativeClip(item, settings, progress, signal);
    }
    // 15
    return finished(await roads.exportConversion(item, settings, progress, signal), signal);
  };
}

/** The final cancellation check after a road that does not make it at its own end. */
function finished(result: ExportResult, signal?: AbortSignal): ExportResult {
  throwIfCancelled(signal);
  return result;
}
