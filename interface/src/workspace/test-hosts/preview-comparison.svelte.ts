// Mounts the preview comparison alone for one item, for browser tests and the real-window
// benchmark: the item is made reactive here, so a change of its settings reaches the panel as
// it does in the workspace. Tests pass fake roads; the benchmark the window's own.
import { mount } from "svelte";
import PreviewComparison from "../preview/PreviewComparison.svelte";
import type { PreviewRoads } from "../preview/scheduler";
import { newItem, videoSettings } from "../../model/defaults";
import type { MediaItem } from "../../model/media-item";
import "../../styles/theme.css";

export function mountComparison(fields: MediaItem, roads: Partial<PreviewRoads> = {}): MediaItem {
  const item = $state(fields);
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(PreviewComparison, { target, props: { item, roads } });
  return item;
}

/** A video file with its default settings, previewed at `cursor` through the window's own roads. */
export function mountPreviewComparison(
  file: File,
  facts: { width: number; height: number; duration: number; cursor: number },
): MediaItem {
  const item = newItem({
    id: "00000000-0000-4000-8000-000000000001",
    name: file.name,
    file,
    kind: "video",
    inputFormat: "MP4",
    width: facts.width,
    height: facts.height,
    duration: facts.duration,
    audio: true,
    audioRate: 48_000,
    audioChannels: 2,
    preview: URL.createObjectURL(file),
    settings: videoSettings(facts.duration, facts.width, "mp4"),
  });
  return mountComparison({ ...item, cursor: facts.cursor });
}
