// The still-image checks bundled into one classic script for the real window, where the
// application's own modules cannot be imported one by one. The codec worker is the one the
// application embeds (its address is handed in), so the real codec modules are exercised.
import { browserJpegWorkerDeps } from "../../../workers/canvas-jpeg/client/client";
import { browserCodecDeps } from "../../../workers/image-codec/client/client";
import { exportItem } from "../../export-item";
import { encodeCanvas } from "../encode";
import { decodeImage, loadImageInfo } from "../decode";
import { icoRoundTrip, jpegWorkerBytes, lossyWebpDecoders, roundTrip, testPicture, zipEntries } from "./round-trips";

function useWorker(url: string) {
  browserCodecDeps.createWorker = () => new Worker(url, { type: "module" });
}

function useJpegWorker(url: string) {
  browserJpegWorkerDeps.createWorker = () => new Worker(url, { type: "module" });
}

function bytesOf(base64: string): Uint8Array {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}

async function sequence(base64: string) {
  const file = new File([bytesOf(base64) as BlobPart], "clip.webm", { type: "video/webm" });
  const item = {
    kind: "video",
    inputFormat: "WebM",
    file,
    width: 160,
    height: 90,
    duration: 1.008,
    cursor: 0,
    frameRate: 25,
    audio: true,
  };
  const settings = { format: "png", start: 0, end: 1, imageMode: "sequence", sequenceFps: 4, resizeMode: "original" };
  const result = await exportItem(item as never, settings as never);
  const entries = await zipEntries(result.blob!);
  const first = new Image();
  first.src = URL.createObjectURL(new Blob([entries[Object.keys(entries)[0]] as BlobPart], { type: "image/png" }));
  await first.decode();
  return { type: result.blob!.type, names: Object.keys(entries), size: [first.naturalWidth, first.naturalHeight] };
}

/** Encodes the test picture as WebP or AVIF and loads it as a still, as adding a file does. */
async function loadEncoded(format: "webp" | "avif") {
  const blob = await encodeCanvas(testPicture(320, 200), format, 0.8);
  const info = await loadImageInfo(blob);
  // A data-URL preview means the engine could not decode the file and the codec worker did.
  return { width: info.width, height: info.height, preview: info.preview.slice(0, 5) };
}

async function base64Of(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

/**
 * A large opaque picture (colour blocks over a gradient) as AVIF and as PNG, for decoders outside
 * the window to compare.
 */
async function largeAvif(width: number, height: number) {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [width, height];
  const context = canvas.getContext("2d")!;
  const gradient = context.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, "#1b4f8a");
  gradient.addColorStop(1, "#e8c547");
  context.fillStyle = gradient;
  context.fillRect(0, 0, width, height);
  const colours = ["#d8342c", "#2ca05a", "#f2f2f2", "#202020"];
  for (let y = 0; y < height; y += height / 8)
    for (let x = 0; x < width; x += width / 8) {
      context.fillStyle = colours[Math.round((x / width) * 8 + (y / height) * 8) % colours.length]!;
      context.fillRect(x + width / 32, y + height / 32, width / 16, height / 16);
    }
  const avif = await encodeCanvas(canvas, "avif", 0.75);
  const png = await encodeCanvas(canvas, "png");
  canvas.width = canvas.height = 0;
  return { type: avif.type, avif: await base64Of(avif), png: await base64Of(png) };
}

// The JPEG the timings start from, handed in once: each timed encode is a script call of its own.
let timedSource: Blob | undefined;

function holdTimedSource(base64: string) {
  timedSource = new Blob([bytesOf(base64) as BlobPart], { type: "image/jpeg" });
}

/** Times JPEG file → encoded WebP / AVIF: the engine decodes and draws, the worker encodes. */
async function timeEncode(format: "webp" | "avif") {
  const file = timedSource!;
  const started = performance.now();
  const url = URL.createObjectURL(file);
  const image = (await decodeImage(file, url)) as HTMLImageElement;
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  canvas.getContext("2d")!.drawImage(image, 0, 0);
  const drawn = performance.now() - started;
  const blob = await encodeCanvas(canvas, format, 0.75);
  const time = performance.now() - started;
  URL.revokeObjectURL(url);
  const { width, height } = canvas;
  const shown = await shownAs(blob, canvas);
  canvas.width = canvas.height = 0;
  return { width, height, time, drawn, size: blob.size, shown };
}

/** How the engine shows an encoded file: its size and its mean difference from the source per channel. */
async function shownAs(blob: Blob, source: HTMLCanvasElement) {
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const { width, height } = source;
    if (image.naturalWidth !== width || image.naturalHeight !== height)
      return { width: image.naturalWidth, height: image.naturalHeight, difference: NaN };
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [width, height];
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    const ours = context.getImageData(0, 0, width, height).data;
    const theirs = source.getContext("2d")!.getImageData(0, 0, width, height).data;
    let sum = 0;
    for (let i = 0; i < ours.length; i++) if (i % 4 !== 3) sum += Math.abs(ours[i]! - theirs[i]!);
    canvas.width = canvas.height = 0;
    return { width, height, difference: sum / (width * height * 3) };
  } finally {
    URL.revokeObjectURL(url);
  }
}

(globalThis as Record<string, unknown>).vantrelStillChecks = {
  useWorker,
  useJpegWorker,
  roundTrip,
  jpegWorkerBytes,
  icoRoundTrip,
  lossyWebpDecoders,
  sequence,
  loadEncoded,
  largeAvif,
  holdTimedSource,
  timeEncode,
};
