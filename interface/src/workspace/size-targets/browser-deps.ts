// The engine's drawing and encoders for size-target tests in the page.
import {
  canvasToBlob,
  encodeCanvas,
  encoderQuality,
  framePixels,
  releaseCanvas,
  renderOutputFrame,
  renderSourceFrame,
} from "../../engine/still";
import { stillMimeType } from "../../model/formats";
import type { SizeTestDeps } from "./size-test";

export const browserSizeTestDeps: SizeTestDeps<HTMLCanvasElement> = {
  async hasTransparency(item) {
    const canvas = await renderSourceFrame(item, 0);
    try {
      const pixels = framePixels(canvas);
      for (let i = 3; i < pixels.length; i += 4) if (pixels[i]! < 255) return true;
      return false;
    } finally {
      releaseCanvas(canvas);
    }
  },
  renderFrame: (item, settings) => renderOutputFrame(item, settings, 0),
  async encode(frame, format, quality, lossless, signal) {
    // A JPEG output frame is already laid on its background colour, so it goes to the engine's
    // encoder as it is instead of being copied onto white first.
    if (format === "jpg") {
      const blob = await canvasToBlob(frame, stillMimeType("jpg"), quality);
      if (blob?.type === stillMimeType("jpg")) return blob.size;
    }
    return (await encodeCanvas(frame, format, quality, lossless, signal)).size;
  },
  encoderQuality,
  release: releaseCanvas,
};
