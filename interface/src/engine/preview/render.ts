// `renderPreview` over the engine's own dispatcher, drawing, codecs and toolkit.
import type { CanvasFormat } from "../../model/formats.ts";
import { convertWithToolkit, cancelOnAbort } from "../conversion/index.ts";
import { startSectionEstimate } from "../estimates/index.ts";
import { exportItem } from "../export-item.ts";
import { readIcoImage } from "../ico/index.ts";
import {
  decodeToCanvas,
  encodeCanvas,
  encoderQuality,
  readDataUrl,
  releaseCanvas,
  renderOutputFrame,
  renderSourceFrame,
} from "../still/index.ts";
import { throwIfCancelled } from "../cancel.ts";
import { createPreviewRenderer } from "./road.ts";

async function toWav(file: Blob, length: number, signal?: AbortSignal): Promise<Blob> {
  throwIfCancelled(signal);
  let detach = () => {};
  try {
    const job = { format: "wav" as const, start: 0, end: length, rotate: 0, mute: false };
    const { blob } = await convertWithToolkit(file, job, undefined, (conversion) => {
      detach = cancelOnAbort(signal, conversion);
    });
    throwIfCancelled(signal);
    return blob;
  } finally {
    detach();
  }
}

export const renderPreview = createPreviewRenderer<HTMLCanvasElement>({
  exportItem,
  sourceFrame: (item, time) => renderSourceFrame(item as Parameters<typeof renderSourceFrame>[0], time),
  outputFrame: (item, settings, time) => renderOutputFrame(item, settings, time),
  encodeImage: (canvas, settings, signal) =>
    encodeCanvas(
      canvas,
      settings.format as CanvasFormat,
      encoderQuality(settings),
      settings.webpLossless ?? false,
      signal,
    ),
  decodeImage: (file) => decodeToCanvas(file),
  pngDataUrl: (canvas) => {
    const url = canvas.toDataURL("image/png");
    releaseCanvas(canvas);
    return url;
  },
  dataUrl: readDataUrl,
  largestIcon: readIcoImage,
  toWav,
  startEstimate: startSectionEstimate,
});
