// Mounts the editor panels alone for browser tests; every change they send is kept in
// `window.__sent` so the tests can read it.
import { mount } from "svelte";
import TrimEditor from "../trim/TrimEditor.svelte";
import BackgroundFields from "../image-options/BackgroundFields.svelte";
import ImageDurationDialog from "../image-options/ImageDurationDialog.svelte";
import { videoItem as testVideo } from "../assistant/test-items";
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

function videoItem(file: File, duration: number, width: number, height: number) {
  return {
    ...testVideo(width, height, duration, { start: 2, end: 8 }),
    id: "00000000-0000-4000-8000-000000000001",
    file,
    name: file.name,
  };
}

/** A 20 s video item in the trim editor; the source context never arrives. */
export function mountTrimEditor() {
  mount(TrimEditor, {
    target: target(),
    props: {
      item: videoItem(new File([], "clip.mp4"), 20, 640, 360),
      onChange: (patch) => sent.push(patch),
      loadContext: () => new Promise(() => {}),
    },
  });
}

/** A 12 s joined output of three clips; counts the source-context requests (there should be none). */
export function mountJoinedTrim() {
  const requests = { count: 0 };
  (window as unknown as { __requests: typeof requests }).__requests = requests;
  const item = { ...videoItem(new File([], "joined.mp4"), 12, 640, 360), id: "joined-output" };
  mount(TrimEditor, {
    target: target(),
    props: {
      item,
      onChange: (patch) => sent.push(patch),
      loadContext: () => {
        requests.count++;
        return new Promise(() => {});
      },
      sequence: [
        { id: "a", start: 0, end: 3, thumbnail: "data:image/gif;base64,R0lGODlhAQABAAAAACw=" },
        { id: "b", start: 3, end: 9 },
        { id: "c", start: 9, end: 12 },
      ],
    },
  });
}

/**
 * A video file in the trim editor with its real source context; answers the milliseconds from
 * the mount to the eight thumbnails drawn.
 */
export function timeThumbnails(file: File, duration: number, width: number, height: number): Promise<number> {
  const started = performance.now();
  const main = target();
  return new Promise((resolve) => {
    const done = () => {
      const image = main.querySelector<HTMLImageElement>(".trim-frames");
      if (!image?.complete || image.naturalWidth === 0) return false;
      observer.disconnect();
      resolve(performance.now() - started);
      return true;
    };
    const observer = new MutationObserver(() => {
      const image = main.querySelector<HTMLImageElement>(".trim-frames");
      if (image && !done()) image.addEventListener("load", () => done(), { once: true });
    });
    observer.observe(main, { subtree: true, childList: true });
    mount(TrimEditor, { target: main, props: { item: videoItem(file, duration, width, height), onChange: () => {} } });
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

/**
 * The longest gap between ticks of a 10 ms timer while `work` runs: how long the page's main
 * thread was held at a stretch.
 */
export async function longestStall<T>(work: () => Promise<T>): Promise<number> {
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 10);
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
  return Math.max(longest, performance.now() - last);
}
