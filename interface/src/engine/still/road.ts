// The road of PNG, JPEG, WebP and AVIF outputs: one still, or for a video in sequence mode the
// image-sequence road over the same drawing and encoding.
import type { CanvasFormat } from "../../model/formats";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { ExportResult } from "../../model/records";
import { throwIfCancelled } from "../cancel";
import { outputFrameTime } from "../frame-time";
import { createSequenceRoad, isImageSequence } from "../sequence";
import { releaseCanvas } from "./canvas";
import { encodeCanvas } from "./encode";
import { renderOutputFrame } from "./output-frame";
import { encoderQuality } from "./encoder-quality";

type Progress = (fraction: number) => void;

/** The drawing and encoding the road uses; tests hand in their own. */
export interface StillRoadDeps {
  render: typeof renderOutputFrame;
  encode: typeof encodeCanvas;
}

export function createStillRoad(deps: StillRoadDeps = { render: renderOutputFrame, encode: encodeCanvas }) {
  const exportImageSequence = createSequenceRoad({
    render: (item, settings, time) => deps.render(item, settings, time),
    encode: deps.encode,
    release: releaseCanvas,
    quality: encoderQuality,
  });

  async function exportSingleImage(
    item: MediaItem,
    settings: ItemSettings,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    const time = outputFrameTime(item, settings);
    const canvas = await deps.render(item, settings, time);
    throwIfCancelled(signal);
    const blob = await deps.encode(
      canvas,
      settings.format as CanvasFormat,
      encoderQuality(settings),
      settings.webpLossless ?? false,
      signal,
    );
    releaseCanvas(canvas);
    throwIfCancelled(signal);
    return { blob, bytes: blob.size };
  }

  /** PNG, JPEG, WebP or AVIF: an image sequence as a ZIP, or one still. */
  return async function exportImage(
    item: MediaItem,
    settings: ItemSettings,
    progress: Progress,
    signal?: AbortSignal,
  ): Promise<ExportResult> {
    if (isImageSequence(item, settings)) return exportImageSequence(item, settings, progress, signal);
    return exportSingleImage(item, settings, signal);
  };
}

export const exportImage = createStillRoad();
