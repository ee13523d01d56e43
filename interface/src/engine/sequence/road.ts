// The road of image sequences: the stills of a video's kept range at the chosen rate, each
// encoded in the output format and packed in order into a stored ZIP archive.
import type { CanvasFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { throwIfCancelled } from "../cancel";
import { sequenceEntryName, sequenceFrameTimes } from "./frames";
import { SEQUENCE_MESSAGES } from "./messages";
import { SEQUENCE_BYTE_LIMIT } from "./meta";
import { zipBlob, type ZipEntry } from "./zip";

type Surface = HTMLCanvasElement;

/** The drawing and encoding of each still, handed in by the still-image road. */
export interface SequenceRoadDeps {
  render(item: MediaItem, settings: ItemSettings, time: number): Promise<Surface>;
  encode(
    canvas: Surface,
    format: CanvasFormat,
    quality: number,
    lossless: boolean,
    signal?: AbortSignal,
  ): Promise<Blob>;
  release(canvas: Surface): void;
  quality(settings: ItemSettings): number;
}

export function createSequenceRoad(deps: SequenceRoadDeps) {
  return async function exportImageSequence(
    item: MediaItem,
    settings: ItemSettings,
    progress: (fraction: number) => void,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    if (item.sourceId !== undefined) throw new Error(SEQUENCE_MESSAGES.nativeSequence);
    const times = sequenceFrameTimes(item, settings);
    const format = settings.format as CanvasFormat;
    const quality = deps.quality(settings);
    const entries: ZipEntry[] = [];
    let total = 0;
    for (const [k, time] of times.entries()) {
      throwIfCancelled(signal);
      const canvas = await deps.render(item, settings, time);
      const frame = await deps.encode(canvas, format, quality, settings.webpLossless ?? false, signal);
      deps.release(canvas);
      total += frame.size;
      if (total > SEQUENCE_BYTE_LIMIT) throw new Error(SEQUENCE_MESSAGES.sequenceTooLarge);
      entries.push({ name: sequenceEntryName(k, time, format), data: new Uint8Array(await frame.arrayBuffer()) });
      progress((k + 1) / times.length);
    }
    throwIfCancelled(signal);
    const blob = zipBlob(entries);
    return { blob, bytes: blob.size };
  };
}
