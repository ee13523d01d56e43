import { STILL_MESSAGES } from "./messages";

export interface ColorEditInput {
  mode: "none" | "transparent" | "replace" | string;
  source?: string;
  replacement?: string;
  tolerance?: number;
  feather?: number;
}

/** The largest distance between two RGB colours, √3 × 255. */
export const MAX_RGB_DISTANCE = 441.673;

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

function rgbOf(color: unknown): [number, number, number] {
  if (typeof color !== "string" || !HEX_COLOR.test(color)) throw new Error(STILL_MESSAGES.invalidColor);
  const value = Number.parseInt(color.slice(1), 16);
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff];
}

function percent(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0 || value > 100) {
    throw new Error(STILL_MESSAGES.toleranceRange);
  }
  return value;
}

/** The weight of the edit for a colour at distance d: 1 inside the tolerance, fading over the feather. */
export function colorEditWeight(distance: number, tolerance: number, feather: number): number {
  if (distance <= tolerance) return 1;
  if (feather > 0) return Math.max(0, 1 - (distance - tolerance) / feather);
  return 0;
}

/** Applies a colour edit to RGBA pixels in place. Absent or "none" does nothing. */
export function colorEditPixels(pixels: Uint8ClampedArray | Uint8Array, edit: ColorEditInput | undefined): void {
  if (!edit || edit.mode === "none") return;
  const [sr, sg, sb] = rgbOf(edit.source);
  const [rr, rg, rb] = rgbOf(edit.replacement ?? "#000000");
  const tolerance = (percent(edit.tolerance ?? 8) / 100) * MAX_RGB_DISTANCE;
  const feather = (percent(edit.feather ?? 0) / 100) * MAX_RGB_DISTANCE;
  for (let i = 0; i < pixels.length; i += 4) {
    const alpha = pixels[i + 3];
    if (alpha === 0) continue;
    const dr = pixels[i] - sr;
    const dg = pixels[i + 1] - sg;
    const db = pixels[i + 2] - sb;
    const weight = colorEditWeight(Math.sqrt(dr * dr + dg * dg + db * db), tolerance, feather);
    if (edit.mode === "transparent") {
      pixels[i + 3] = Math.round(alpha * (1 - weight));
    } else if (edit.mode === "replace") {
      pixels[i] = Math.round(pixels[i] * (1 - weight) + rr * weight);
      pixels[i + 1] = Math.round(pixels[i + 1] * (1 - weight) + rg * weight);
      pixels[i + 2] = Math.round(pixels[i + 2] * (1 - weight) + rb * weight);
    } else {
      throw new Error(STILL_MESSAGES.unsupportedColorEdit);
    }
  }
}

/** Edits a canvas in place with the settings' colour edit. */
export function applyColorEdit(
  canvas: HTMLCanvasElement | OffscreenCanvas,
  settings: { colorEdit?: ColorEditInput },
): void {
  const edit = settings.colorEdit;
  if (!edit || edit.mode === "none") return;
  // Validate before touching the pixels so a bad edit never costs a read-back.
  rgbOf(edit.source);
  rgbOf(edit.replacement ?? "#000000");
  percent(edit.tolerance ?? 8);
  percent(edit.feather ?? 0);
  const context = canvas.getContext("2d", { willReadFrequently: true }) as
    CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!context || canvas.width === 0 || canvas.height === 0) return;
  const image = context.getImageData(0, 0, canvas.width, canvas.height);
  colorEditPixels(image.data, edit);
  context.putImageData(image, 0, 0);
}
