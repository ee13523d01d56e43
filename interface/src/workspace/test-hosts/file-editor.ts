// Mounts the file editor's panel for one audio item over the given bytes, for browser tests.
import { mount } from "svelte";
import FileEditorPanel from "../editor/FileEditorPanel.svelte";
import { audioSettings, newItem } from "../../model/defaults";
import "../../styles/theme.css";

export function mountFileEditor(bytes: number[], type: string) {
  const file = new File([new Uint8Array(bytes)], "Été.wav", { type });
  const item = newItem({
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
  });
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
    },
  });
}
