// Mounts the assistant panel over made-up items, for browser tests; what it asks of the
// workspace is recorded in `window.assistCalls`.
import { mount } from "svelte";
import AssistPanel from "../assistant/AssistPanel.svelte";
import { untestedSettings } from "../assistant/untested-settings";
import { newItem, stillSettings, videoSettings } from "../../model/defaults";
import type { MediaItem } from "../../model/media-item";
import { applySettingsPatch, patchSettings } from "../settings-patch";
import "../../styles/theme.css";

function item(kind: "image" | "video", index: number, format?: "gif"): MediaItem {
  const name = kind === "image" ? `photo-${index}.png` : `clip-${index}.mp4`;
  const settings = kind === "image" ? stillSettings("png", 1600) : videoSettings(8, 640, "mp4");
  return newItem({
    id: `00000000-0000-4000-8000-00000000000${index}`,
    name,
    file: new File([], name),
    kind,
    inputFormat: kind === "image" ? "PNG" : "MP4",
    width: kind === "image" ? 1600 : 640,
    height: kind === "image" ? 1200 : 360,
    duration: kind === "image" ? 0 : 8,
    audio: false,
    settings: format ? { ...settings, format, resizeMode: "width", width: 480 } : settings,
  });
}

export interface PanelScope {
  kinds: ("image" | "video" | "gif")[];
  batch?: boolean;
  skipped?: number;
}

export function mountAssistPanel({ kinds, batch = false, skipped = 0 }: PanelScope) {
  const items = $state(kinds.map((kind, index) => (kind === "gif" ? item("video", index, "gif") : item(kind, index))));
  const calls: string[] = [];
  (window as unknown as { assistCalls: string[] }).assistCalls = calls;
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  let prompt = $state("");
  mount(AssistPanel, {
    target,
    props: {
      items,
      batch,
      skipped,
      get prompt() {
        return prompt;
      },
      onPromptChange: (text: string) => (prompt = text),
      disabled: false,
      log: (detail: string) => calls.push(`log ${detail}`),
      settingsAfterPatch: (i, patch) => patchSettings(i, patch),
      onApply: (records) => {
        calls.push(`apply ${records.length}`);
        records.forEach((r) => applySettingsPatch(r.test.patch, [r.source]));
      },
      onUpdateGif: (i, patch) => applySettingsPatch(patch, [i]),
      onReplay: (steps) => steps.forEach((s) => applySettingsPatch({}, [s.source], { replacement: s.next })),
      seams: { settings: untestedSettings },
    },
  });
}
