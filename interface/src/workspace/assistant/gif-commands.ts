// Framing commands for an item whose output is already an animated GIF: a centred crop, a
// centred zoom, a colour replacement and the canvas background, each as a settings patch with a
// one-line summary for the history and the log.
import { outputDimensions } from "../../engine/estimates/index.ts";
import type { ColorEdit, ItemSettings, MediaItem } from "../../model/media-item.ts";
import { parseCssColor } from "./css-color.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { normaliseGifCommand } from "./normalise.ts";

/** A settings patch whose colour edit may leave out tolerance and feather (their defaults apply). */
export type GifSettingsPatch = Omit<Partial<ItemSettings>, "colorEdit"> & {
  colorEdit?: Omit<ColorEdit, "tolerance" | "feather"> & Partial<ColorEdit>;
};

export interface GifCommandResult {
  patch: GifSettingsPatch;
  summary: string;
}

type ColorReader = (text: string) => string;

const COLOR = "([a-z]+|#[0-9a-f]{3,6})";
const CROP =
  /^crop(?: it| this| the gif| the video)?(?: (?:to )?(?:a )?(?:(square)|(\d{1,3}):(\d{1,3}))(?: aspect ratio)?)?$/;
const ZOOM = /^zoom( in| out)?(?: on| into)?(?: it| this| the gif)?(?: a bit| slightly| (?:to )?(\d{2,3})\s*%)?$/;
const UNZOOM = /^(?:unzoom|reset zoom)$/;
const REPLACE = new RegExp(`^replace (?:the )?${COLOR} background with ${COLOR}$`);
const BACKGROUND = new RegExp(
  `^(?:change|set|make) (?:the |its )?(?:canvas |output )?background(?: colou?r)?(?: (?:to )?${COLOR})?$`,
);

const ZOOM_STEP = 1.25;
const ZOOM_MIN = 1;
const ZOOM_MAX = 4;
const MIN_CROP_SIDE = 2;

function crop(match: RegExpExecArray, item: MediaItem): GifCommandResult {
  const ratio = match[1] || !match[2] ? 1 : Number(match[2]) / Number(match[3]);
  const output = outputDimensions(item, item.settings);
  const width = Math.round(Math.min(output.width, output.height * ratio));
  const height = Math.round(width / ratio);
  const usable = (side: number) => Number.isFinite(side) && side >= MIN_CROP_SIDE;
  if (!usable(width) || !usable(height)) throw new Error(MSG.cropRatio);
  return { patch: { resizeMode: "both", fit: "cover", width, height }, summary: MSG.cropSummary(width, height) };
}

function zoomResult(zoom: number): GifCommandResult {
  if (!(zoom >= ZOOM_MIN && zoom <= ZOOM_MAX)) throw new Error(MSG.zoomRange);
  return { patch: { gifZoom: zoom }, summary: MSG.zoomSummary(Math.round(zoom * 100)) };
}

function zoom(match: RegExpExecArray, item: MediaItem): GifCommandResult {
  const current = item.settings.gifZoom ?? ZOOM_MIN;
  if (match[2]) return zoomResult(Number(match[2]) / 100);
  if (match[1] === " out") return zoomResult(Math.max(ZOOM_MIN, current / ZOOM_STEP));
  return zoomResult(Math.min(ZOOM_MAX, current * ZOOM_STEP));
}

function replace(match: RegExpExecArray, readColor: ColorReader): GifCommandResult {
  const [, from, to] = match;
  const colorEdit = { mode: "replace" as const, source: readColor(from), replacement: readColor(to) };
  return { patch: { colorEdit }, summary: MSG.replaceSummary(from, to) };
}

function background(match: RegExpExecArray, item: MediaItem, readColor: ColorReader): GifCommandResult {
  const typed = match[1] ?? "white";
  if (typed === "transparent") {
    const color = item.settings.outputBackground?.color ?? "#000000";
    return { patch: { outputBackground: { color, transparent: true } }, summary: MSG.backgroundSummary(typed) };
  }
  return {
    patch: { outputBackground: { color: readColor(typed), transparent: false } },
    summary: MSG.backgroundSummary(typed),
  };
}

/**
 * The settings patch of a framing command for a GIF output, or nothing when the text is none;
 * raises an error when the command names values that cannot be used.
 */
export function parseGifEditRequest(
  request: string,
  item: MediaItem,
  readColor: ColorReader = (text) => parseCssColor(text),
): GifCommandResult | undefined {
  const text = normaliseGifCommand(request);
  let match: RegExpExecArray | null;
  if ((match = CROP.exec(text))) return crop(match, item);
  if ((match = ZOOM.exec(text))) return zoom(match, item);
  if (UNZOOM.test(text)) return zoomResult(ZOOM_MIN);
  if ((match = REPLACE.exec(text))) return replace(match, readColor);
  if ((match = BACKGROUND.exec(text))) return background(match, item, readColor);
  return undefined;
}
