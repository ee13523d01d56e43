// Page-side checks of the still pipeline that run inside a web engine (headless Chromium in the
// browser suite): each encodes a known picture, decodes it again and reports what came back.
import { encodeCanvas } from "../encode";
import { decodeToCanvas, loadImageInfo } from "../decode";
import { sniffStillImage } from "../sniff";
import { createCanvas, context2d, scaleToCanvas } from "../canvas";
import { encodeJpegInWorker } from "../../../workers/canvas-jpeg/client/client";
import { decodeImageInWorker } from "../../../workers/image-codec/client/client";
import { readIcoImage, writeIco, iconSizesOf } from "../../ico";

/** A picture with hard colour blocks, a gradient and a fully transparent corner. */
export function testPicture(width = 64, height = 48): HTMLCanvasElement {
  const canvas = createCanvas(width, height);
  const context = context2d(canvas, true);
  const image = context.createImageData(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const transparent = x < width / 4 && y < height / 4;
      image.data[i] = transparent ? 0 : (x * 4) & 255;
      image.data[i + 1] = transparent ? 0 : (y * 5) & 255;
      image.data[i + 2] = transparent ? 0 : x < width / 2 ? 200 : 30;
      image.data[i + 3] = transparent ? 0 : 255;
    }
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

export function pixelsOf(canvas: HTMLCanvasElement): Uint8ClampedArray {
  return context2d(canvas, true).getImageData(0, 0, canvas.width, canvas.height).data;
}

export interface Comparison {
  width: number;
  height: number;
  identical: boolean;
  /** Largest difference of one channel among opaque source pixels. */
  maxDiff: number;
  meanDiff: number;
  /** The decoded colour of the source's transparent corner (pixel 0, 0). */
  corner: number[];
}

export function compare(source: HTMLCanvasElement, decoded: HTMLCanvasElement): Comparison {
  const a = pixelsOf(source);
  const b = pixelsOf(decoded);
  let identical = a.length === b.length;
  let maxDiff = 0;
  let sum = 0;
  let count = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    if (a[i] !== b[i]) identical = false;
    if (a[i - (i % 4) + 3] === 255) {
      const diff = Math.abs(a[i] - b[i]);
      maxDiff = Math.max(maxDiff, diff);
      sum += diff;
      count++;
    }
  }
  return {
    width: decoded.width,
    height: decoded.height,
    identical,
    maxDiff,
    meanDiff: sum / Math.max(1, count),
    corner: [...b.slice(0, 4)],
  };
}

export interface RoundTrip extends Comparison {
  type: string;
  sniffed: string;
  bytes: number;
}

/** Encodes the test picture, then decodes it with the engine (or the codec worker when asked). */
export async function roundTrip(
  format: "png" | "jpg" | "webp" | "avif",
  quality: number,
  lossless = false,
  viaWorker = false,
): Promise<RoundTrip> {
  const source = testPicture();
  const blob = await encodeCanvas(source, format, quality, lossless);
  const decoded = viaWorker ? await decodeImageInWorker(blob, format as "webp" | "avif") : await decodeToCanvas(blob);
  return { type: blob.type, sniffed: await sniffStillImage(blob), bytes: blob.size, ...compare(source, decoded) };
}

/** Writes an icon of the given sizes from the test picture and reads its largest image back. */
export async function icoRoundTrip(sizes?: number[]) {
  const source = testPicture(256, 256);
  const icon = await writeIco(iconSizesOf({ iconSizes: sizes }), (size) => {
    const canvas = createCanvas(size, size);
    context2d(canvas).drawImage(source, 0, 0, size, size);
    return canvas;
  });
  const png = await readIcoImage(icon);
  const info = await loadImageInfo(png);
  const decoded = await decodeToCanvas(png);
  return {
    ...compare(source, decoded),
    type: icon.type,
    bytes: icon.size,
    pngType: png.type,
    width: info.width,
    height: info.height,
  };
}

/** Entry names and bytes of a ZIP archive, in archive order. */
export async function zipEntries(blob: Blob): Promise<Record<string, Uint8Array>> {
  const { unzipSync } = await import("fflate");
  return unzipSync(new Uint8Array(await blob.arrayBuffer()));
}

/** A lossy WebP decoded by the engine and by the codec worker: both are libwebp, so the pixels should agree. */
export async function lossyWebpDecoders(): Promise<Comparison> {
  const blob = await encodeCanvas(testPicture(), "webp", 0.75);
  return compare(await decodeToCanvas(blob), await decodeImageInWorker(blob, "webp"));
}

/**
 * The test picture laid on white (as a JPEG output frame is), at an odd size, encoded at each
 * engine quality by the export's encoder and by the canvas JPEG worker: whether the bytes match.
 */
export async function jpegWorkerBytes(qualities: number[]) {
  const frame = scaleToCanvas(testPicture(201, 151), 201, 151, true);
  const steps = [];
  for (const quality of qualities) {
    const page = new Uint8Array(await (await encodeCanvas(frame, "jpg", quality)).arrayBuffer());
    const pixels = pixelsOf(frame).slice().buffer;
    const worker = new Uint8Array(await (await encodeJpegInWorker(pixels, frame.width, frame.height, quality)).arrayBuffer());
    const same = page.length === worker.length && page.every((byte, i) => byte === worker[i]);
    steps.push({ quality, same, bytes: page.length });
  }
  return steps;
}
