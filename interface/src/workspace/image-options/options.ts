// What the image options and the video-to-image options show and send, over the selected
// items (the first one's settings are shown). Every answer is one settings patch.
import { ICON_SIZES, SETTING_DEFAULTS, SETTING_LIMITS } from "../../model/defaults";
import type { ColorEdit, FramePosition, ItemSettings, MediaItem } from "../../model/media-item";
import { iconSizesOf } from "../../engine/ico/sizes";
import { stillFrameTime } from "../../engine/frame-time";
import { formatSeconds, sequenceFrameTimes } from "../../engine/sequence/frames";
import type { SettingsPatch } from "../settings-patch";

type OptionItem = Pick<MediaItem, "kind" | "duration" | "cursor" | "frameRate" | "settings">;

/** What both option panels take: the selected items (the first one's settings are shown). */
export interface OptionPanelProps {
  items: readonly MediaItem[];
  /** The native media engine is available (never on the desktop). */
  native?: boolean;
  disabled?: boolean;
  onChange: (patch: SettingsPatch) => void;
}

export const WEBSITE_PRESET: SettingsPatch = {
  format: "webp",
  quality: 75,
  webpLossless: false,
  resizeMode: "width",
  width: 1600,
  preventUpscale: true,
};

/** The website preset is offered when every selected item is an image (never with native media). */
export function offersWebsitePreset(items: readonly Pick<MediaItem, "kind">[], native: boolean): boolean {
  return !native && items.length > 0 && items.every((item) => item.kind === "image");
}

/** The icon sizes shown, the defaults when the stored list is unusable. */
export function shownIconSizes(settings: Pick<ItemSettings, "iconSizes">): number[] {
  try {
    return iconSizesOf(settings);
  } catch {
    return [...SETTING_DEFAULTS.iconSizes];
  }
}

export interface IconBox {
  size: number;
  checked: boolean;
  /** The only checked size cannot be unchecked. */
  disabled: boolean;
}

export function iconBoxes(settings: Pick<ItemSettings, "iconSizes">): IconBox[] {
  const sizes = shownIconSizes(settings);
  return ICON_SIZES.map((size) => {
    const checked = sizes.includes(size);
    return { size, checked, disabled: checked && sizes.length === 1 };
  });
}

/** Checking appends the size, unchecking removes it; the last size stays. */
export function iconSizesPatch(settings: Pick<ItemSettings, "iconSizes">, size: number, checked: boolean) {
  const sizes = shownIconSizes(settings);
  if (checked) return { iconSizes: sizes.includes(size) ? sizes : [...sizes, size] };
  const rest = sizes.filter((each) => each !== size);
  return { iconSizes: rest.length > 0 ? rest : sizes };
}

export function shownColorEdit(settings: Pick<ItemSettings, "colorEdit">): ColorEdit {
  return { ...SETTING_DEFAULTS.colorEdit, ...settings.colorEdit };
}

/** A colour-edit change sends the whole record: the shown one with the change laid over it. */
export function colorEditPatch(settings: Pick<ItemSettings, "colorEdit">, change: Partial<ColorEdit>) {
  const range = SETTING_LIMITS.colorEditRange;
  const next = { ...shownColorEdit(settings), ...change };
  next.tolerance = Math.min(range.max, Math.max(range.min, next.tolerance));
  next.feather = Math.min(range.max, Math.max(range.min, next.feather));
  return { colorEdit: next };
}

export function colorEditSummary(mode: ColorEdit["mode"]): string {
  if (mode === "transparent") return "Color edit · make transparent";
  if (mode === "replace") return "Color edit · replace color";
  return "Color edit";
}

// ---------------------------------------------------------------------------------------------
// Video to image

const timeOf = (item: OptionItem) => stillFrameTime(item, item.settings);

/** The export timestamp of the selection: one time, "varies by file", or "Choose a valid position". */
export function frameTimeText(items: readonly OptionItem[]): string {
  const [first] = items;
  if (!first) return "Choose a valid position";
  let time: number;
  try {
    time = timeOf(first);
  } catch {
    return "Choose a valid position";
  }
  const same = items.every((item) => {
    try {
      return timeOf(item) === time;
    } catch {
      return false;
    }
  });
  return same ? formatSeconds(time) : "varies by file";
}

const knownRate = (item: Pick<MediaItem, "frameRate">) =>
  typeof item.frameRate === "number" && Number.isFinite(item.frameRate) && item.frameRate > 0;

export function frameNumberOffered(items: readonly Pick<MediaItem, "frameRate">[]): boolean {
  return items.length > 0 && items.every(knownRate);
}

/** Choosing where the frame comes from also fixes its time and number at the first item's position. */
export function framePositionPatch(first: OptionItem, position: FramePosition): SettingsPatch {
  const time = first.cursor ?? first.settings.start;
  return {
    framePosition: position,
    frameTime: time,
    frameNumber: Math.round(time * (knownRate(first) ? first.frameRate! : 1)),
  };
}

/** The frame count of the first item's sequence and the note after it. */
export function sequenceNote(items: readonly OptionItem[], format: string): string {
  const first = items[0];
  let count: string;
  try {
    count = first ? String(sequenceFrameTimes(first, first.settings).length) : "Invalid";
  } catch {
    count = "Invalid";
  }
  const scope =
    items.length > 1 ? "for the first selected file; each file uses its own trim" : "from the selected trim";
  return (
    `${count} frames ${scope} · up to 60 frames / 100 MB. Saved as a ZIP containing timestamped ` +
    `${format.toUpperCase()} files. Preview shows one representative frame.`
  );
}

/** The frame-time field shows the stored time, else the cursor, else the trim start. */
export function shownFrameTime(first: OptionItem): number {
  return first.settings.frameTime ?? first.cursor ?? first.settings.start;
}
