// The size-target test bundled into one classic script for the real window: a photo handed in
// once, then one timed test per script call, with the engine's drawing and the embedded
// image-codec worker.
import { browserJpegWorkerDeps } from "../../../workers/canvas-jpeg/client/client";
import { browserCodecDeps } from "../../../workers/image-codec/client/client";
import { loadImageInfo } from "../../../engine/still";
import { newItem, stillSettings } from "../../../model/defaults";
import type { MediaItem } from "../../../model/media-item";
import type { OutputFormat } from "../../../model/formats";
import { browserSizeTestDeps } from "../browser-deps";
import { testSizeTarget, type SizeTestDeps } from "../size-test";

function useWorker(url: string) {
  browserCodecDeps.createWorker = () => new Worker(url, { type: "module" });
}

function useJpegWorker(url: string) {
  browserJpegWorkerDeps.createWorker = () => new Worker(url, { type: "module" });
}

let photo: MediaItem | undefined;

/** Holds the photo (a JPEG, base64) as an image item of the workspace. */
async function holdPhoto(base64: string) {
  const file = new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "photo.jpg", { type: "image/jpeg" });
  const info = await loadImageInfo(file);
  photo = newItem({
    id: "photo",
    name: file.name,
    file,
    kind: "image",
    inputFormat: "JPEG",
    width: info.width,
    height: info.height,
    duration: 0,
    audio: false,
    preview: info.preview,
    settings: stillSettings("jpg", info.width),
  });
  return { width: info.width, height: info.height };
}

/** One size-target test of the held photo under `target` bytes; the format is the test's choice unless given. */
async function timeSizeTest(target: number, format?: OutputFormat) {
  const encodes: number[] = [];
  const encodeTimes: number[] = [];
  let drawn = 0;
  const deps: SizeTestDeps<HTMLCanvasElement> = {
    ...browserSizeTestDeps,
    renderFrame: async (...args) => {
      const frame = await browserSizeTestDeps.renderFrame(...args);
      drawn = performance.now() - started;
      return frame;
    },
    encode: async (...args) => {
      const at = performance.now();
      const bytes = await browserSizeTestDeps.encode(...args);
      encodeTimes.push(performance.now() - at);
      encodes.push(bytes);
      return bytes;
    },
  };
  const started = performance.now();
  const tested = await testSizeTarget(
    photo!,
    { kind: "settings", patch: format ? { format } : {}, target },
    new AbortController().signal,
    deps,
  );
  return { time: performance.now() - started, drawn, encodeTimes, encodes, ...tested };
}

(globalThis as Record<string, unknown>).vantrelSizeChecks = { useWorker, useJpegWorker, holdPhoto, timeSizeTest };
