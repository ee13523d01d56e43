// Drawing one visual layer on a frame: where an image goes, which text a layer shows at a time,
// and how text is laid out by anchor or by centre.
import type { ImageLayer, SubtitleLayer, TextLayer, VisualLayer } from "../../model/layer";
import { anchorAlign, anchorPosition } from "./anchor";
import { LAYER_LIMITS } from "./meta";

type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

const paddingOf = (layer: VisualLayer) => layer.padding ?? LAYER_LIMITS.defaultPadding;

/** Whether a layer shows or sounds at time t: from `start` inclusive to `end` exclusive. */
export function inWindow(layer: { start: number; end: number }, t: number): boolean {
  return t >= layer.start && t < layer.end;
}

/** The rectangle an image layer takes in a frame; anchored images shrink to the padded frame, never grow. */
export function imageRect(
  layer: ImageLayer,
  frameWidth: number,
  frameHeight: number,
  imageWidth: number,
  imageHeight: number,
) {
  const w = (frameWidth * layer.width) / 100;
  const h = (w * imageHeight) / imageWidth;
  if (layer.anchor === undefined) {
    return { x: (frameWidth * layer.x) / 100 - w / 2, y: (frameHeight * layer.y) / 100 - h / 2, width: w, height: h };
  }
  const inner = 1 - (2 * paddingOf(layer)) / 100;
  const s = Math.min(1, (frameWidth * inner) / w, (frameHeight * inner) / h);
  const { x, y } = anchorPosition(layer.anchor, paddingOf(layer), frameWidth, frameHeight, w * s, h * s);
  return { x, y, width: w * s, height: h * s };
}

/** The text a text or subtitle layer shows at time t; the active cues in file order, one per line. */
export function layerText(layer: TextLayer | SubtitleLayer, t: number): string {
  if (layer.kind === "text") return layer.text;
  const lines: string[] = [];
  for (const cue of layer.cues) if (cue.start <= t && t < cue.end) lines.push(cue.text);
  return lines.join("\n");
}

export function drawText(
  context: Context,
  layer: TextLayer | SubtitleLayer,
  text: string,
  frameWidth: number,
  frameHeight: number,
): void {
  if (text === "") return;
  const d = (frameHeight * layer.size) / 100;
  const pitch = LAYER_LIMITS.linePitch * d;
  const outline = layer.kind === "text" && layer.outline;
  context.font = `600 ${d}px system-ui, sans-serif`;
  context.fillStyle = layer.color;
  context.shadowColor = layer.shadow ? "#000" : "transparent";
  context.shadowBlur = layer.shadow ? d / 5 : 0;
  context.lineJoin = "round";
  context.lineWidth = Math.max(2, d / 8);
  context.strokeStyle = "#000000";
  const lines = text.split("\n");
  const paint = (line: string, x: number, y: number, maxWidth?: number) => {
    if (outline) context.strokeText(line, x, y, maxWidth);
    context.fillText(line, x, y, maxWidth);
  };

  if (layer.anchor === undefined) {
    context.textAlign = "center";
    context.textBaseline = "middle";
    const cx = (frameWidth * layer.x) / 100;
    const cy = (frameHeight * layer.y) / 100;
    const k = lines.length;
    lines.forEach((line, i) =>
      paint(line, cx, cy + (i - (k - 1) / 2) * pitch, frameWidth * LAYER_LIMITS.freeLineWidth),
    );
    return;
  }
  const p = paddingOf(layer);
  const inner = 1 - (2 * p) / 100;
  const g = Math.max(...lines.map((line) => context.measureText(line).width));
  const v = Math.min(
    1,
    (frameWidth * inner) / Math.max(1, g),
    (frameHeight * inner) / Math.max(1, lines.length * pitch),
  );
  const corner = anchorPosition(layer.anchor, p, frameWidth, frameHeight, g * v, lines.length * pitch * v);
  const align = anchorAlign(layer.anchor);
  context.translate(corner.x, corner.y);
  context.scale(v, v);
  context.shadowBlur = layer.shadow ? (d * v) / 5 : 0;
  context.textAlign = align;
  context.textBaseline = "top";
  const x = align === "left" ? 0 : align === "right" ? g : g / 2;
  lines.forEach((line, i) => paint(line, x, i * pitch));
}
