// The canvas every joined or combined picture is drawn on: the automatic canvas of an item, the
// canvas of a resize choice, the bounds a canvas must meet, and editing one side of it.
import type { Fit } from "../../model/formats";
import type { ResizeMode } from "../../model/media-item";
import { gifLimits } from "../gif";
import { outputDimensions } from "../estimates";
import { JOIN_MESSAGES as M, videoCanvasMessage } from "./messages";
import { JOIN_DEFAULTS } from "./meta";

export interface JoinFrame {
  width: number;
  height: number;
  fit: Fit;
}

export type JoinResizeMode = "fit" | "fill" | "height" | "width" | "stretch";

/** A canvas choice; none means the automatic canvas. */
export interface JoinResize {
  mode: JoinResizeMode;
  width: number;
  height: number;
  /** Width / height kept while the lock is on. */
  aspectRatio?: number;
}

/** Each choice: its label, and the resize mode and fit it becomes. */
export const JOIN_RESIZE_MODES: readonly { mode: JoinResizeMode; label: string; resizeMode: ResizeMode; fit: Fit }[] = [
  { mode: "fit", label: "Scale to fit (pad)", resizeMode: "both", fit: "contain" },
  { mode: "fill", label: "Scale to fill (crop)", resizeMode: "both", fit: "cover" },
  { mode: "height", label: "Scale to height", resizeMode: "height", fit: "contain" },
  { mode: "width", label: "Scale to width", resizeMode: "width", fit: "contain" },
  { mode: "stretch", label: "Stretch", resizeMode: "both", fit: "fill" },
];
export const AUTOMATIC_CANVAS_LABEL = "Automatic canvas";

type Sized = { width: number; height: number };

const stepOf = (gif: boolean) => (gif ? 1 : 2);

/** The item's own size, scaled down (never up) into the output's bounds. */
export function automaticCanvas(item: Sized, gif: boolean, maxSide: number = JOIN_DEFAULTS.maxSide): JoinFrame {
  const { width: w, height: h } = item;
  const limitW = gif ? gifLimits.width : maxSide;
  const limitH = gif ? gifLimits.height : maxSide;
  const scale = Math.min(1, limitW / w, limitH / h, Math.sqrt(JOIN_DEFAULTS.maxPixels / (w * h)));
  const step = stepOf(gif);
  const side = (value: number) => Math.max(2, Math.floor((value * scale) / step) * step);
  return { width: side(w), height: side(h), fit: "contain" };
}

/** Fails with the canvas sentence of the output kind, or passes. */
export function validateJoinFrame(frame: Sized, gif: boolean, maxSide: number = JOIN_DEFAULTS.maxSide): void {
  const { width, height } = frame;
  if (gif) {
    if (!(width >= 2) || !(height >= 2) || width > gifLimits.width || height > gifLimits.height)
      throw new Error(M.gifCanvas);
    return;
  }
  const sideOk = (side: number) => Number.isInteger(side) && side >= 2 && side % 2 === 0 && side <= maxSide;
  if (!sideOk(width) || !sideOk(height) || width * height > JOIN_DEFAULTS.maxPixels)
    throw new Error(videoCanvasMessage(maxSide));
}

/** The canvas of a resize choice (the automatic canvas without one), validated. */
export function joinFrameFor(
  item: Sized & { kind: string },
  format: string,
  resize: JoinResize | undefined,
  maxSide: number = JOIN_DEFAULTS.maxSide,
): JoinFrame {
  const gif = format === "gif";
  let frame: JoinFrame;
  if (!resize) {
    frame = automaticCanvas(item, gif, maxSide);
  } else {
    const choice = JOIN_RESIZE_MODES.find((one) => one.mode === resize.mode) ?? JOIN_RESIZE_MODES[0]!;
    frame = outputDimensions(item, {
      format,
      resizeMode: choice.resizeMode,
      fit: choice.fit,
      width: resize.width,
      height: resize.height,
      preventUpscale: false,
    });
  }
  validateJoinFrame(frame, gif, maxSide);
  return frame;
}

/** A side as a canvas can take it: itself for GIF, else rounded down to even, at least 2. */
export function evenJoinSide(value: number, gif: boolean): number {
  return gif ? value : Math.max(2, Math.floor(value / 2) * 2);
}

/** The choice after one side of the shown canvas is set to `value`. */
export function editJoinDimension(
  shown: Sized,
  current: JoinResize | undefined,
  side: "width" | "height",
  value: number,
  locked: boolean,
  gif: boolean,
): JoinResize {
  const mode = current?.mode ?? "fit";
  let width = side === "width" ? value : shown.width;
  let height = side === "height" ? value : shown.height;
  if (mode === "width" || mode === "height") return { mode: side, width, height };
  if (!locked) return { mode, width, height };
  const ratio = current?.aspectRatio ?? shown.width / shown.height;
  const step = stepOf(gif);
  if (side === "width") height = Math.max(2, Math.round(value / ratio / step) * step);
  else width = Math.max(2, Math.round((value * ratio) / step) * step);
  return { mode, width, height, aspectRatio: ratio };
}

/** The panel's side limit: the GIF bounds, else the maximum side. */
export function sideLimit(side: "width" | "height", gif: boolean, maxSide: number): number {
  if (!gif) return maxSide;
  return side === "width" ? gifLimits.width : gifLimits.height;
}

/** The "Recommended" value of a side: the automatic canvas's, lowered so the other side and the pixel bound fit. */
export function recommendedSide(view: {
  side: "width" | "height";
  fallback: Sized;
  shown: Sized;
  resize?: JoinResize;
  locked: boolean;
  gif: boolean;
  maxSide: number;
}): number {
  const { side, fallback, shown, resize, locked, gif, maxSide } = view;
  const other = side === "width" ? "height" : "width";
  let value = fallback[side];
  const oneSide = resize?.mode === "width" || resize?.mode === "height";
  if (locked && !oneSide) {
    const ratio = resize?.aspectRatio ?? shown.width / shown.height;
    const k = side === "width" ? 1 / ratio : ratio;
    value = Math.min(value, sideLimit(other, gif, maxSide) / k);
    if (!gif) value = Math.min(value, Math.sqrt(JOIN_DEFAULTS.maxPixels / k));
  } else if (!locked && !gif) {
    value = Math.min(value, JOIN_DEFAULTS.maxPixels / shown[other]);
  }
  const step = stepOf(gif);
  return Math.max(2, Math.floor(value / step) * step);
}
