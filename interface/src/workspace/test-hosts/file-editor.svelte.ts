// Mounts the file editor's panel for one audio item over the given bytes (or a whole file of
// `duration` seconds), for browser tests and the real window; answers a function that unmounts
// it. Its audio sections are "encoded" as the source's own bytes, so their size is known.
import { mount, unmount } from "svelte";
import FileEditorPanel from "../editor/FileEditorPanel.svelte";
import { audioSettings, newItem } from "../../model/defaults";
import type { ExportItemRoad } from "../export/export-run";
import "../../styles/theme.css";

export function mountFileEditor(source: number[] | File, type: string, duration = 0.1): () => void {
  const file = source instanceof File ? source : new File([new Uint8Array(source)], "Été.wav", { type });
  const item = $state(
    newItem({
      id: "00000000-0000-4000-8000-000000000000",
      name: file.name,
      file,
      kind: "audio",
      inputFormat: "WAVE",
      width: 0,
      height: 0,
      duration,
      audio: true,
      preview: URL.createObjectURL(file),
      settings: audioSettings(duration),
    }),
  );
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  const panel = mount(FileEditorPanel, {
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
  return () => {
    void unmount(panel);
    target.remove();
    URL.revokeObjectURL(item.preview!);
  };
}
