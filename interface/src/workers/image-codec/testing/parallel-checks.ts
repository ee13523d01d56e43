// Encodes that run at once in image-codec workers, bundled into one classic script for the real
// window: a photo handed in once and read to RGBA, then rounds of encodes started together, each
// with its own copy of the pixels.
import { browserCodecDeps, encodePixelsInWorker } from "../client/client";
import type { CodecFormat } from "../shared/protocol";

let workersStarted = 0;

function useWorker(url: string) {
  browserCodecDeps.createWorker = () => {
    workersStarted++;
    return new Worker(url, { type: "module" });
  };
}

let photo: { pixels: Uint8ClampedArray; width: number; height: number } | undefined;

/** Holds the photo (a JPEG, base64) as RGBA pixels. */
async function holdPhoto(base64: string) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/jpeg" }));
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d", { willReadFrequently: true })!;
  context.drawImage(bitmap, 0, 0);
  const { data, width, height } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  photo = { pixels: data, width, height };
  return { width, height };
}

/**
 * One round: an encode per quality, all started at once; each answers its size or its failure,
 * and the round the workers it started (more than one per encode where an encode ran again).
 */
async function encodeAtOnce(format: CodecFormat, qualities: number[]) {
  const { pixels, width, height } = photo!;
  const before = workersStarted;
  const started = performance.now();
  const results = await Promise.all(
    qualities.map((quality) =>
      encodePixelsInWorker(pixels.slice().buffer, width, height, format, quality).then(
        (blob) => ({ bytes: blob.size }),
        (error) => ({ failed: String(error) }),
      ),
    ),
  );
  return { time: performance.now() - started, results, workers: workersStarted - before };
}

(globalThis as Record<string, unknown>).vantrelParallelChecks = { useWorker, holdPhoto, encodeAtOnce };
