// The dispatcher's roads for image outputs: icon files, single stills, and image sequences
// packed as a stored ZIP archive.
import type { ItemSettings, MediaItem } from "../../workspace/item";
import type { ExportResult } from "../records";
import { throwIfCancelled } from "../cancel";
import { isImageSequence, sequenceEntryName, sequenceFrameTimes, stillFrameTime } from "../frame-times";
import { zipBlob, type ZipEntry } from "../zip";
import { iconSizesOf } from "../ico/sizes";
import { writeIco } from "../ico/ico";
import { releaseCanvas } from "./canvas";
import { encodeCanvas } from "./encode";
import { MSG } from "../messages";
import { renderOutputFrame } from "./output-frame";
import { encoderQuality, type CanvasFormat } from "./quality";

type Progress = (fraction: number) => void;

/** The drawing and encoding the roads use; tests hand in their own. */
export interface ImageRoadDeps {
  render: typeof renderOutputFrame;
  encode: typeof encodeCanvas;
  ico: typeof writeIco;
}

/** Image sequences stop once their encoded frames pass 100 MiB in total. */
export const SEQUENCE_BYTE_LIMIT = 100 * 1024 * 1024;

function frameTimeOf(item: MediaItem, settings: ItemSettings): number {
  return item.kind === "video" ? stillFrameTime(item, settings) : 0;
}

function resultOf(blob: Blob): ExportResult {
  return { blob, bytes: blob.size };
}

/** The roads of rules 8 and 9 over the given drawing and encoding. */
export function createImageRoads(deps: ImageRoadDeps = { render: renderOutputFrame, encode: encodeCanvas, ico: writeIco }) {
  /** Rule 8: one output frame per icon size, ascending, packed into an icon file. */
  async function exportIcon(item: MediaItem, settings: ItemSettings, _progress: Progress, signal?: AbortSignal): Promise<ExportResult> {
    const time = frameTimeOf(item, settings);
    const sizes = iconSizesOf(settings);
    const blob = await deps.ico(sizes, (size) => deps.render(item, { ...settings, iconSizes: [size] }, time));
    throwIfCancelled(signal);
    return resultOf(blob);
  }

  async function exportSingleImage(item: MediaItem, settings: ItemSettings, signal?: AbortSignal): Promise<ExportResult> {
    const time = frameTimeOf(item, settings);
    const canvas = await deps.render(item, settings, time);
    throwIfCancelled(signal);
    const blob = await deps.encode(canvas, settings.format as CanvasFormat, encoderQuality(settings), settings.webpLossless ?? false, signal);
    releaseCanvas(canvas);
    throwIfCancelled(signal);
    return resultOf(blob);
  }

  async function exportImageSequence(item: MediaItem, settings: ItemSettings, progress: Progress, signal?: AbortSignal): Promise<ExportResult> {
    if (item.sourceId !== undefined) throw new Error(MSG.nativeSequence);
    const times = sequenceFrameTimes(item, settings);
    const format = settings.format as CanvasFormat;
    const quality = encoderQuality(settings);
    const entries: ZipEntry[] = [];
    let total = 0;
    for (const [k, time] of times.entries()) {
      throwIfCancelled(signal);
      const canvas = await deps.render(item, settings, time);
      const frame = await deps.encode(canvas, format, quality, settings.webpLossless ?? false, signal);
      releaseCanvas(canvas);
      total += frame.size;
      if (total > SEQUENCE_BYTE_LIMIT) throw new Error(MSG.sequenceTooLarge);
      entries.push({ name: sequenceEntryName(k, time, format), data: new Uint8Array(await frame.arrayBuffer()) });
      progress((k + 1) / times.length);
    }
    throwIfCancelled(signal);
    return resultOf(zipBlob(entries));
  }

  /** Rule 9: PNG, JPEG, WebP or AVIF: an image sequence as a ZIP, or one still. */
  async function exportImage(item: MediaItem, settings: ItemSettings, progress: Progress, signal?: AbortSignal): Promise<ExportResult> {
    if (isImageSequence(item, settings)) return exportImageSequence(item, settings, progress, signal);
    return exportSingleImage(item, settings, signal);
  }

  return { exportIcon, exportImage };
}

export const { exportIcon, exportImage } = createImageRoads();
