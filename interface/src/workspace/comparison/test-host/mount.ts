// Mounts file comparisons for browser tests: a PNG exported as WebP, and rows with durations.
import { mount } from "svelte";
import "../../../styles/theme.css";
import { defaultSettings, newItem, stillSettings } from "../../../model/defaults";
import { durationButtons } from "../../image-options/durations";
import FileComparison from "../FileComparison.svelte";

export function mountHost(showNames: boolean) {
  const item = newItem({
    id: "i",
    name: "Poster.png",
    file: new File([new Uint8Array(1_258_291)], "Poster.png"),
    kind: "image",
    inputFormat: "PNG",
    width: 1600,
    height: 1200,
    duration: 0,
    audio: false,
    settings: { ...stillSettings("webp", 1600), format: "webp" },
    estimate: { low: 300_000, high: 335_904, method: "calculated" },
  });
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(FileComparison, { target, props: { item, showNames, filename: "Poster-vantrel.webp" } });
}

/** A trimmed video, a still made into MP4 and a still in a joined MP4, each with the duration buttons. */
export function mountDurationRows() {
  const durations = { secondsOf: durationButtons({ seconds: 2 }, () => {}).secondsOf, open: () => {} };
  const still = (id: string, format: "png" | "mp4") =>
    newItem({
      id,
      name: `${id}.png`,
      file: new File([new Uint8Array(1_000)], `${id}.png`),
      kind: "image",
      inputFormat: "PNG",
      width: 800,
      height: 600,
      duration: 0,
      audio: false,
      settings: { ...stillSettings("png", 800), format },
    });
  const video = newItem({
    id: "clip",
    name: "clip.mp4",
    file: new File([new Uint8Array(1_000)], "clip.mp4"),
    kind: "video",
    inputFormat: "MP4",
    width: 1280,
    height: 720,
    duration: 12,
    audio: true,
    settings: { ...defaultSettings(12, 1280), start: 0, end: 4.5 },
  });
  const output = { ...still("joined-output", "mp4"), kind: "video" as const, width: 1280, height: 720, duration: 6.5 };
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  for (const item of [video, still("slide", "mp4")]) mount(FileComparison, { target, props: { item, durations } });
  const joined = { output, seconds: 2, sound: "" };
  mount(FileComparison, { target, props: { item: still("part", "png"), durations, joined } });
}

/**
 * An audio file's comparison with its planned name and rename button, each at `width` pixels:
 * the width of a queue row's details in a 1,180 px window.
 */
export function mountPlannedNames(filenames: string[], width: number) {
  for (const filename of filenames) {
    const item = newItem({
      id: filename,
      name: "Voice memo 1.wav",
      file: new File([new Uint8Array(1_000)], "Voice memo 1.wav"),
      kind: "audio",
      inputFormat: "WAVE",
      width: 0,
      height: 0,
      duration: 3,
      audio: true,
      settings: defaultSettings(3, 0),
    });
    const target = document.createElement("main");
    target.className = "vantrel";
    target.style.width = `${width}px`;
    document.body.append(target);
    mount(FileComparison, { target, props: { item, filename, editFilename: () => {} } });
  }
}
