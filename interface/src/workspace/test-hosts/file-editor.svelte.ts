// Mounts the file editor's panel for one audio item over the given bytes, for browser tests. Its
// audio sections are "encoded" as the source's own bytes, so their size is known.
import { mount } from "svelte";
import FileEditorPanel from "../editor/FileEditorPanel.svelte";
import { audioSettings, newItem } from "../../model/defaults";
import type { ExportItemRoad } from "../export/export-run";
import "../../styles/theme.css";

export function mountFileEditor(bytes: number[], type: string) {
  const file = new File([new Uint8Array(bytes)], "Été.wav", { type });
  const item = $state(
    newItem({
      id: "00000000-0000-4000-8000-000000000000",
      name: file.name,
      file,
      kind: "audio",
      inputFormat: "WAVE",
      width: 0,
      height: 0,
      duration: 0.1,
      audio: true,
      preview: URL.createObjectURL(file),
      settings: audioSettings(0.1),
    }),
  );
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(FileEditorPanel, {
    target,
    props: {
      item,
      busy: false,
      exporting: false,
      filename: "Été-vantrel.wav",
      tab: "trim",
      onTab: () => {},
      onPatch: () => {},
      onRemove: () => {},
      onRename: () => {},
      exportItem: async () => ({ blob: file, bytes: file.size }) as Awaited<ReturnType<ExportItemRoad>>,
    },
  });
}
