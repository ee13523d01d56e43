import { ICO_MIME, PNG_MIME } from "../../model/formats";
import { icoBytes, largestIcoImage, type IcoImage } from "./layout";
import { ICO_MESSAGES } from "./messages";

type Surface = HTMLCanvasElement | OffscreenCanvas;

async function pngOf(canvas: Surface): Promise<Blob | null> {
  if ("convertToBlob" in canvas) return canvas.convertToBlob({ type: PNG_MIME }).catch(() => null);
  return new Promise((resolve) => canvas.toBlob(resolve, PNG_MIME));
}

/** Renders each size (in the given order), encodes it as PNG and packs the icon file. */
export async function writeIco(
  sizes: readonly number[],
  render: (size: number) => Promise<Surface> | Surface,
): Promise<Blob> {
  const images: IcoImage[] = [];
  for (const size of sizes) {
    const canvas = await render(size);
    const png = await pngOf(canvas);
    if (!png) throw new Error(ICO_MESSAGES.encodeFailed);
    images.push({ size, png: new Uint8Array(await png.arrayBuffer()) });
  }
  return new Blob([icoBytes(images) as BlobPart], { type: ICO_MIME });
}

/** The largest image of an icon file, typed "image/png". */
export async function readIcoImage(file: Blob): Promise<Blob> {
  const png = largestIcoImage(new Uint8Array(await file.arrayBuffer()));
  return new Blob([png as BlobPart], { type: PNG_MIME });
}
