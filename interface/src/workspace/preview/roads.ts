// The comparison's roads in the window: the engine's preview and frame drawing, loaded on first
// use, the calculated estimate, and image decoding before a preview replaces the shown one.
import { estimateOutputSize } from "../../engine/estimates";
import type { PreviewRoads } from "./scheduler";

export const windowPreviewRoads: PreviewRoads = {
  renderPreview: async (...args) => (await import("../../engine/preview")).renderPreview(...args),
  estimateOutputSize,
  clipFrame: async (item, clip, duration, time, gif) => {
    const { renderSourceFrame } = await import("../../engine/still");
    const canvas = await renderSourceFrame(
      { ...item, kind: "video", file: clip as File, duration, inputFormat: gif ? "GIF" : item.inputFormat },
      time,
    );
    return canvas.toDataURL("image/png");
  },
  decodeImage: async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
  },
};
