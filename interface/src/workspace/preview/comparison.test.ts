import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { PreviewResult } from "../../model/records";
import {
  canPlay,
  captionOf,
  clampPan,
  dividerAt,
  hasStalled,
  keyPan,
  needsResync,
  panBounds,
  playbackStart,
  previewCopy,
  previewKeyOf,
  wheelZoom,
  zoomAround,
  zoomInStep,
  zoomLabel,
  zoomOrigin,
  zoomOutStep,
  type ShownPreview,
} from "./comparison-model";
import { sectionTooltip } from "./messages";
import { createPreviewScheduler, type PreviewRoads, type PreviewState } from "./scheduler";

const video = (patch: Partial<MediaItem> = {}) =>
  ({
    id: "v1",
    name: "clip.mp4",
    kind: "video",
    inputFormat: "MP4",
    width: 1920,
    height: 1080,
    duration: 10,
    audio: true,
    cursor: 2,
    status: "Ready",
    progress: 0,
    settings: { format: "mp4", start: 0, end: 10 } as ItemSettings,
    ...patch,
  }) as MediaItem;

describe("zoom steps and anchored zoom", () => {
  it.each([
    [1, 1.25, 1],
    [1.25, 1.5, 1],
    [1.4, 1.5, 1.25],
    [3, 4, 2],
    [4, 4, 3],
  ])("at %d zoom in goes to %d, zoom out to %d", (zoom, up, down) => {
    expect(zoomInStep(zoom)).toBe(up);
    expect(zoomOutStep(zoom)).toBe(down);
  });

  it("labels the reset button Fit at 1 and a percentage otherwise", () => {
    expect([1, 1.5, 1.234].map(zoomLabel)).toEqual(["Fit", "150%", "123%"]);
  });

  it("wheel zoom: lines count 16, pages the stage height, and stays within 1–4", () => {
    expect(wheelZoom(1, 100, 0, 400)).toBe(1);
    expect(wheelZoom(2, -10, 1, 400)).toBeCloseTo(2 * Math.exp(0.32));
    expect(wheelZoom(2, -1, 2, 400)).toBe(4);
  });

  it("keeps the image point under the pointer while zooming, within the bounds", () => {
    const bounds = (zoom: number) => ({ x: (zoom - 1) / 2, y: (zoom - 1) / 2 });
    const offset = { x: 0.25, y: -0.25 };
    const origin = zoomOrigin(offset, { x: 0, y: 0 }, 1);
    expect(zoomAround(2, offset, origin, bounds)).toEqual({ zoom: 2, pan: { x: -0.25, y: 0.25 } });
    expect(zoomAround(9, offset, origin, bounds).zoom).toBe(4);
  });

  it("pan bounds follow the largest zoomed image beyond its pane; arrow keys move 32 px", () => {
    const image = {
      clientWidth: 400,
      clientHeight: 300,
      naturalWidth: 800,
      naturalHeight: 600,
      paneWidth: 400,
      paneHeight: 300,
    };
    expect(panBounds([image], 1)).toEqual({ x: 0, y: 0 });
    expect(panBounds([image], 2)).toEqual({ x: 0.5, y: 0.5 });
    expect(clampPan({ x: 3, y: -3 }, { x: 0.5, y: 0.5 })).toEqual({ x: 0.5, y: -0.5 });
    expect(keyPan("ArrowLeft", { x: 0, y: 0 }, { width: 320, height: 160 })).toEqual({ x: 0.1, y: 0 });
    expect(keyPan("ArrowDown", { x: 0, y: 0 }, { width: 320, height: 160 })).toEqual({ x: 0, y: -0.2 });
    expect(keyPan("Enter", { x: 0, y: 0 }, { width: 320, height: 160 })).toBeNull();
  });

  it("the divider follows the pointer over the overlay, clamped to 0–100", () => {
    const box = { left: 100, width: 400 };
    expect([50, 100, 301, 700].map((x) => dividerAt(x, box))).toEqual([0, 0, 50, 100]);
  });
});

describe("playback rules", () => {
  it("starts at the section start when the cursor is within 0.1 s of its end", () => {
    const section = { start: 2, end: 4 };
    expect([3.95, 3.9, 3, 1].map((cursor) => playbackStart(cursor, section))).toEqual([2, 2, 3, 2]);
    expect(playbackStart(3.89, section)).toBe(3.89);
  });

  it("tells a player stalled when its position holds for 2.5 s while it runs", () => {
    const mark = { time: -1, since: 0 };
    expect(hasStalled(mark, 0.4, 1_000, true)).toBe(false); // first look
    expect(hasStalled(mark, 0.4, 3_400, true)).toBe(false);
    expect(hasStalled(mark, 0.4, 3_500, true)).toBe(true);
    expect(hasStalled(mark, 0.4, 4_000, true)).toBe(false); // told once, then counted again
    expect(hasStalled(mark, 0.4, 9_000, false)).toBe(false); // paused or seeking: never
    expect(hasStalled(mark, 0.4, 11_000, true)).toBe(false);
    expect(hasStalled(mark, 0.5, 14_000, true)).toBe(false); // it moved
  });

  it("re-seeks the output only beyond 0.1 s of drift", () => {
    expect(needsResync(1.05, 3.1, 2)).toBe(false);
    expect(needsResync(0.95, 3.1, 2)).toBe(true);
  });

  it("plays when the preview is current and there is something to play", () => {
    const item = video();
    const clip: ShownPreview = { original: "o", output: "p", clip: new Blob() };
    expect(canPlay({ item, preview: clip, current: true, view: "slider" })).toBe(true);
    expect(canPlay({ item, preview: clip, current: false, view: "slider" })).toBe(false);
    expect(canPlay({ item, preview: { original: "o" }, current: true, view: "output" })).toBe(false);
    expect(canPlay({ item, preview: { original: "o" }, current: true, view: "original" })).toBe(true);
    const still = video({ kind: "image" });
    expect(canPlay({ item: still, preview: clip, current: true, view: "original" })).toBe(false);
  });
});

describe("texts", () => {
  it.each([
    [
      { start: 2, end: 4 },
      { start: 0, end: 10 },
      "This preview plays 2 seconds at a time. Your export will be 10 seconds long.",
    ],
    [
      { start: 0, end: 1 },
      { start: 0, end: 1.003 },
      "This preview shows the full selection. Your export will be 1 second long.",
    ],
  ])("tooltip of %j in %j", (section, trim, text) => expect(sectionTooltip(section, trim)).toBe(text));

  it("captions: loading, a previous preview, the encoded frame and its size", () => {
    const base = {
      edited: false,
      loading: false,
      format: "png",
      preview: { original: "o", output: "p" },
      current: true,
      size: { width: 640, height: 360 },
    };
    expect(captionOf(base)).toBe("Encoded PNG frame · 640 × 360 px");
    expect(captionOf({ ...base, size: null })).toBe("Encoded PNG frame · Check dimensions");
    expect(captionOf({ ...base, current: false })).toBe("Previous preview · new preview unavailable.");
    expect(captionOf({ ...base, loading: true, format: "mp3" })).toBe("Encoding audio preview…");
    expect(captionOf({ ...base, loading: true })).toBe("Generating encoded output frame…");
    expect(captionOf({ ...base, edited: true })).toBe("Edited image · keep as a new version to export it.");
  });
});

describe("the preview copy", () => {
  it("gives a still the join's duration, its own hold, else the default image duration", () => {
    const still = video({ kind: "image", sequenceSeconds: undefined });
    expect(previewCopy(still, undefined, 1).sequenceSeconds).toBe(1);
    expect(previewCopy({ ...still, sequenceSeconds: 3 }, undefined, 1).sequenceSeconds).toBe(3);
    expect(previewCopy({ ...still, sequenceSeconds: 3 }, 2, 1).sequenceSeconds).toBe(2);
    expect(previewCopy(video(), undefined, 1).sequenceSeconds).toBeUndefined();
  });

  it("copies the settings, so later edits do not change a render in flight", () => {
    const item = video();
    const copy = previewCopy(item, undefined, 1);
    item.settings.format = "webm";
    expect(copy.settings.format).toBe("mp4");
    expect(copy.status).toBe("Ready");
  });
});

describe("preview scheduling", () => {
  function harness(answers: Array<PreviewResult | Error> = []) {
    let now = 0;
    const pending: Array<{ at: number; run: () => void; cancelled: boolean }> = [];
    const timers = {
      setTimeout: (run: () => void, ms: number) => {
        const entry = { at: now + ms, run, cancelled: false };
        pending.push(entry);
        return entry;
      },
      clearTimeout: (entry: unknown) => void ((entry as { cancelled: boolean }).cancelled = true),
    };
    const signals: AbortSignal[] = [];
    const renderPreview = vi.fn(async (_item: MediaItem, _s: ItemSettings, _p: number, signal: AbortSignal) => {
      signals.push(signal);
      const answer = answers.shift() ?? {
        original: "o",
        output: "p",
        estimate: { low: 1, high: 2, method: "Measured" },
      };
      if (answer instanceof Error) throw answer;
      return answer;
    });
    const roads: PreviewRoads = {
      renderPreview,
      estimateOutputSize: () => ({ low: 5, high: 6, method: "Target bitrate" }),
      clipFrame: async () => "frame",
      decodeImage: async () => {},
      timers,
    };
    const state: PreviewState = { preview: null, previewKey: "", loading: false, error: "" };
    const scheduler = createPreviewScheduler(state, roads);
    const advance = async (ms: number) => {
      now += ms;
      for (const entry of pending.splice(0)) {
        if (entry.cancelled) continue;
        if (entry.at <= now) entry.run();
        else pending.push(entry);
      }
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    return { state, scheduler, renderPreview, signals, advance };
  }

  it("two changes within 350 ms make one render; the calculated estimate shows at once", async () => {
    const { state, scheduler, renderPreview, advance } = harness();
    const item = video();
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    expect(item.estimate?.method).toBe("Target bitrate");
    expect(state.loading).toBe(true);
    await advance(200);
    item.settings.width = 640;
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(349);
    expect(renderPreview).not.toHaveBeenCalled();
    await advance(1);
    expect(renderPreview).toHaveBeenCalledTimes(1);
    expect(state).toMatchObject({ loading: false, error: "", previewKey: previewKeyOf(item) });
    expect(item.estimate?.method).toBe("Measured");
  });

  it("a newer change aborts the render in flight and its result is dropped", async () => {
    const { state, scheduler, signals, advance } = harness([{ original: "old", output: "old" }]);
    const item = video();
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    // The first answer arrived; start another and change again while it renders.
    item.cursor = 5;
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    item.cursor = 6;
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    expect(signals.at(-1)?.aborted).toBe(true);
    await advance(350);
    expect(state.previewKey).toBe(previewKeyOf(item));
  });

  it("keeps the shown preview when a new one fails, and shows the error", async () => {
    const { state, scheduler, advance } = harness([
      { original: "o1", output: "p1" },
      { original: "o2", error: "Error: Video dimensions must be even numbers." },
    ]);
    const item = video();
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    item.settings.width = 641;
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    expect(state.preview?.output).toBe("p1");
    expect(state.error).toBe("Error: Video dimensions must be even numbers.");
    expect(state.previewKey).not.toBe(previewKeyOf(item));
  });

  it("a first failed preview is shown with its error; a thrown one becomes the error line", async () => {
    const { state, scheduler, advance } = harness([{ original: "o", error: "Error: bad" }, new Error("worse")]);
    const item = video();
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    expect(state.preview).toEqual({ original: "o", error: "Error: bad" });
    expect(state.error).toBe("Error: bad");
    item.cursor = 4;
    scheduler.update({ item, disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    expect(state).toMatchObject({ error: "Error: worse", loading: false });
  });

  it("renders nothing while disabled, without a width, or with an edited output; a new item forgets the preview", async () => {
    const { state, scheduler, renderPreview, advance } = harness();
    scheduler.update({ item: video(), disabled: true, defaultImageSeconds: 1 });
    scheduler.update({ item: video({ width: 0 }), disabled: false, defaultImageSeconds: 1 });
    scheduler.update({ item: video(), disabled: false, editedOutput: "blob:x", defaultImageSeconds: 1 });
    await advance(1_000);
    expect(renderPreview).not.toHaveBeenCalled();
    scheduler.update({ item: video(), disabled: false, defaultImageSeconds: 1 });
    await advance(350);
    expect(state.preview).not.toBeNull();
    scheduler.update({ item: video({ id: "v2" }), disabled: true, defaultImageSeconds: 1 });
    expect(state).toMatchObject({ preview: null, previewKey: "", loading: false });
  });

  it("a section renderer's clips give both frames, and the item's estimate is left alone", async () => {
    const { state, scheduler, renderPreview, advance } = harness();
    const item = video({ estimate: { low: 9, high: 9, method: "joined" } });
    const original = new Blob(["a"]);
    const output = new Blob(["b"]);
    const renderSection = vi.fn(async () => ({ original, output, start: 4, end: 6 }));
    scheduler.update({ item, disabled: false, renderSection, defaultImageSeconds: 1 });
    await advance(350);
    expect(renderPreview).not.toHaveBeenCalled();
    expect(state.preview).toMatchObject({
      original: "frame",
      output: "frame",
      sourceClip: original,
      clip: output,
      start: 4,
      end: 6,
    });
    expect(item.estimate?.method).toBe("joined");
  });
});
