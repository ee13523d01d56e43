// The engine's side of an edit request: the upload picture from the image's source frame, and
// the size of the PNG that comes back.
import { encodeCanvas, releaseCanvas, renderSourceFrame, scaleToCanvas } from "../../engine/still";
import type { SourceItem } from "../../engine/still/source-frame";

export async function uploadPicture(
  source: SourceItem,
  size: (width: number, height: number) => { width: number; height: number; scaled?: boolean },
): Promise<{ png: Blob; width: number; height: number }> {
  const frame = await renderSourceFrame(source, 0);
  const target = size(frame.width, frame.height);
  const canvas =
    target.width === frame.width && target.height === frame.height
      ? frame
      : scaleToCanvas(frame, target.width, target.height);
  try {
    const png = await encodeCanvas(canvas, "png");
    return { png, width: canvas.width, height: canvas.height };
  } finally {
    if (canvas !== frame) releaseCanvas(canvas);
    releaseCanvas(frame);
  }
}

export async function imageSize(png: Blob): Promise<{ width: number; height: number }> {
  const bitmap = await createImageBitmap(png);
  try {
    return { width: bitmap.width, height: bitmap.height };
  } finally {
    bitmap.close();
  }
}
