// Mounts the preview comparison alone for one video file, for the real-window benchmark: the
// item is reactive, so a settings change reaches the panel as it does in the workspace.
import { mount } from "svelte";
import PreviewComparison from "../preview/PreviewComparison.svelte";
import { newItem, videoSettings } from "../../model/defaults";
import type { MediaItem } from "../../model/media-item";
import "../../styles/theme.css";

export function mountPreviewComparison(
  file: File,
  facts: { width: number; height: number; duration: number; cursor: number },
): MediaItem {
  const item = $state(
    newItem({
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
    }),
  );
  item.cursor = facts.cursor;
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(PreviewComparison, { target, props: { item } });
  return item;
}
