// Mounts the editor panels alone for browser tests; every change they send is kept in
// `window.__sent` so the tests can read it.
import { mount } from "svelte";
import TrimEditor from "../trim/TrimEditor.svelte";
import BackgroundFields from "../image-options/BackgroundFields.svelte";
import ImageDurationDialog from "../image-options/ImageDurationDialog.svelte";
import { newItem, videoSettings } from "../../model/defaults";
import type { OutputBackground } from "../../model/media-item";
import "../../styles/theme.css";

const sent: unknown[] = [];
(window as unknown as { __sent: unknown[] }).__sent = sent;

function target(): HTMLElement {
  const main = document.createElement("main");
  main.className = "vantrel";
  main.style.width = "600px";
  document.body.append(main);
  return main;
}

/** A 20 s video item in the trim editor; the source context never arrives. */
export function mountTrimEditor() {
  const item = newItem({
    id: "00000000-0000-4000-8000-000000000001",
    name: "clip.mp4",
    file: new File([], "clip.mp4"),
    kind: "video",
    inputFormat: "MP4",
    width: 640,
    height: 360,
    duration: 20,
    audio: false,
    settings: { ...videoSettings(20, 640, "mp4"), start: 2, end: 8 },
  });
  mount(TrimEditor, {
    target: target(),
    props: { item, onChange: (patch) => sent.push(patch), loadContext: () => new Promise(() => {}) },
  });
}

export function mountBackgroundFields(value: OutputBackground) {
  mount(BackgroundFields, {
    target: target(),
    props: { value, allowsTransparency: true, onChange: (next) => sent.push(next) },
  });
}

export function mountDurationDialog(custom: boolean) {
  mount(ImageDurationDialog, {
    target: target(),
    props: {
      name: "still.png",
      seconds: 3,
      defaultSeconds: 1,
      custom,
      close: () => sent.push("close"),
      onSave: (seconds, asDefault) => sent.push({ seconds, asDefault }),
      onReset: () => sent.push("reset"),
    },
  });
}
