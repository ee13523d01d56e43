// Items and a colour reader for the assistant's rule tests.
import { newItem, videoSettings } from "../../model/defaults.ts";
import type { ItemLayer, ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { FillStyleHolder } from "./css-color.ts";

/** A video item of the given size and length; `settings` replaces fields of its defaults. */
export function videoItem(
  width: number,
  height: number,
  duration: number,
  settings: Partial<ItemSettings> = {},
): MediaItem {
  return newItem({
    id: "v",
    name: "clip.mp4",
    file: new File([], "clip.mp4"),
    kind: "video",
    inputFormat: "MP4",
    width,
    height,
    duration,
    audio: false,
    settings: { ...videoSettings(duration, width, "mp4"), ...settings },
  });
}

/** A GIF output of 480 × 270 from a 1920 × 1080 clip. */
export function gifOutput(settings: Partial<ItemSettings> = {}): MediaItem {
  return videoItem(1920, 1080, 10, { format: "gif", resizeMode: "width", width: 480, ...settings });
}

export function layer(fields: Record<string, unknown> = {}): ItemLayer {
  return { id: crypto.randomUUID(), kind: "text", enabled: true, ...fields } as ItemLayer;
}

/**
 * A fill style that behaves like a canvas context's for a few colours: an accepted colour reads
 * back as "#rrggbb" (or "rgba(…)" when it is see-through), any other text leaves it as it was.
 */
export function fakeFillStyle(): FillStyleHolder {
  const named: Record<string, string> = {
    white: "#ffffff",
    black: "#000000",
    red: "#ff0000",
    transparent: "rgba(0, 0, 0, 0)",
  };
  let value = "#000000";
  return {
    get fillStyle() {
      return value;
    },
    set fillStyle(text: string) {
      const t = String(text).toLowerCase();
      if (named[t]) value = named[t];
      else if (/^#[0-9a-f]{6}$/.test(t)) value = t;
      else if (/^#[0-9a-f]{3}$/.test(t)) value = `#${[...t.slice(1)].map((c) => c + c).join("")}`;
    },
  } as FillStyleHolder;
}
