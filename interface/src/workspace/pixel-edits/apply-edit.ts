// One on-device pixel edit: the item's source frame through the worker's loop, written back and
// encoded as a new PNG file named after the item.
import { encodeCanvas, framePixels, releaseCanvas, renderSourceFrame } from "../../engine/still";
import type { MediaItem } from "../../model/media-item";
import { PNG_MIME } from "../../model/formats";
import { editPixelsInWorker, type PixelEditKind } from "../../workers/pixel-edit";
import { checkCutoutCoverage } from "./cutout-failed";

export type { PixelEditKind };

/** "Beach.jpg" edited by "cutout" is "Beach-cutout.png". */
export function editedFileName(name: string, kind: PixelEditKind): string {
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return `${stem}-${kind}.png`;
}

export interface PixelEditOptions {
  signal?: AbortSignal;
  onProgress?: (fraction: number) => void;
  edit?: typeof editPixelsInWorker;
}

/** Resolves to the edited PNG file, or rejects with `CutoutFailed` or a drawing or encoding error. */
export async function applyLocalPixelEdit(
  item: MediaItem,
  kind: PixelEditKind,
  { signal, onProgress, edit = editPixelsInWorker }: PixelEditOptions = {},
): Promise<File> {
  const canvas = await renderSourceFrame(item, 0);
  try {
    const { width, height } = canvas;
    const source = framePixels(canvas);
    const { pixels, background } = await edit(kind, source, width, height, onProgress, signal);
    if (kind === "cutout") checkCutoutCoverage(background, width * height);
    canvas.getContext("2d")!.putImageData(new ImageData(pixels, width, height), 0, 0);
    const png = await encodeCanvas(canvas, "png", undefined, false, signal);
    return new File([png], editedFileName(item.name, kind), { type: PNG_MIME });
  } finally {
    releaseCanvas(canvas);
  }
}
