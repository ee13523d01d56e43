// Messages between the page and the pixel-edit worker. The RGBA buffer is transferred both ways.

export type PixelEditKind = "enhance" | "cutout";

export interface PixelEditRequest {
  kind: PixelEditKind;
  width: number;
  height: number;
  /** RGBA, 4 bytes per pixel, rows top to bottom, no padding. */
  pixels: ArrayBuffer;
}

export type PixelEditReply =
  /** A fraction from 0 to 1 of the work done; more messages follow. */
  | { progress: number }
  /** The edited pixels; for a cutout, how many pixels became background. */
  | { pixels: ArrayBuffer; background: number }
  | { error: string };

export const PIXEL_EDIT_LIMITS = {
  /** How long the page waits for the worker's answer. */
  timeoutMs: 120_000,
} as const;

export { codecFailureText as pixelFailureText } from "../../failure-text";
