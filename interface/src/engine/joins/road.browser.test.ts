import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

interface Spec {
  fixture: string;
  kind: "video" | "audio" | "image";
  inputFormat?: string;
  width?: number;
  height?: number;
  duration?: number;
  audio?: boolean;
  settings?: object;
  sequenceSeconds?: number;
  /** A fixture given to the item as an audio layer. */
  audioLayer?: string;
}

type Outcome =
  | { error: string; name: string; opened?: number; disposed?: number; prepared?: number; closed?: number }
  | { type: string; bytes: number; duration: number; tracks: { type: string; width?: number; height?: number }[] };

/** Joins the fixtures in the page (or makes a clip of the first), and probes what came out. */
function run(items: Spec[], format: string, options: object = {}, clip = false): Promise<Outcome> {
  return page.evaluate(
    async ({ items, format, options, clip }) => {
      const w = window as unknown as EngineWindow;
      const joins = await w.load("/src/engine/joins/road.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const { openGif } = await w.load("/src/engine/gif/index.ts");
      const counts = { opened: 0, disposed: 0, prepared: 0, closed: 0 };
      const { openInput, prepareLayers } = joins.joinHooks;
      joins.joinHooks.openInput = (file: Blob) => {
        const input = openInput(file);
        counts.opened++;
        const dispose = input.dispose.bind(input);
        input.dispose = () => (counts.disposed++, dispose());
        return input;
      };
      joins.joinHooks.prepareLayers = async (layers: unknown[]) => {
        const set = await prepareLayers(layers);
        counts.prepared++;
        return { draw: set.draw, close: () => (counts.closed++, set.close()) };
      };
      try {
        const made = await Promise.all(
          items.map(async (spec, i) => {
            const file = await w.fixture(spec.fixture);
            const duration = spec.duration ?? 0;
            const layers = spec.audioLayer
              ? [
                  {
                    ...{ id: "l", kind: "audio", name: spec.audioLayer, enabled: true, start: 0, end: 1 },
                    ...{ file: await w.fixture(spec.audioLayer), gain: 1, mode: "mix", offset: 0 },
                  },
                ]
              : [];
            return {
              id: `i${i}`,
              name: spec.fixture,
              kind: spec.kind,
              file,
              inputFormat: spec.inputFormat ?? "MP4",
              width: spec.width ?? 0,
              height: spec.height ?? 0,
              duration,
              audio: spec.audio ?? false,
              preview: spec.kind === "image" ? URL.createObjectURL(file) : undefined,
              sequenceSeconds: spec.sequenceSeconds,
              settings: { format, start: 0, end: duration, layers, ...spec.settings },
            };
          }),
        );
        const signal = new AbortController().signal;
        const result = clip
          ? await joins.encodeVisualClip(made[0], made[0].settings, undefined, signal)
          : await joins.joinMedia(made, format, undefined, signal, undefined, undefined, 1, options);
        if (format === "gif") {
          const player = await openGif(result.blob, true);
          const facts = { type: result.blob.type, bytes: result.bytes, duration: player.duration, tracks: [] };
          player.close();
          return facts;
        }
        const probed = await probeMedia(result.blob);
        return {
          type: result.blob.type,
          bytes: result.bytes,
          duration: probed.duration,
          tracks: probed.tracks.map((t: { type: string; width?: number; height?: number }) => ({
            type: t.type,
            width: t.width,
            height: t.height,
          })),
        };
      } catch (error) {
        return { error: String((error as Error).message), name: (error as Error).name, ...counts };
      } finally {
        Object.assign(joins.joinHooks, { openInput, prepareLayers });
      }
    },
    { items, format, options, clip },
  );
}

const mp4: Spec = { fixture: "h264-aac.mp4", kind: "video", width: 320, height: 180, duration: 2, audio: true };
const webm: Spec = {
  fixture: "vp9-opus.webm",
  kind: "video",
  inputFormat: "WebM",
  width: 160,
  height: 90,
  duration: 1,
  audio: true,
};
const still: Spec = { fixture: "workspace/still.png", kind: "image", inputFormat: "PNG", width: 64, height: 48 };
const gif: Spec = {
  fixture: "workspace/anim.gif",
  kind: "video",
  inputFormat: "GIF",
  width: 120,
  height: 80,
  duration: 0.6,
};

describe("joined outputs", () => {
  it.each([
    ["webm", 4, ["video", "audio"]],
    ["wav", 4, ["audio"]],
    ["mp3", 4, ["audio"]],
  ])("a video, a WebM and a still to %s last the sum of their segments", async (format, seconds, tracks) => {
    const outcome = await run([mp4, webm, still], format);
    expect(outcome).toMatchObject({ duration: expect.closeTo(seconds, 0.15) });
    if ("tracks" in outcome) expect(outcome.tracks.map((t) => t.type).sort()).toEqual([...tracks].sort());
  });

  it("draws a WebM join on the first video's canvas", async () => {
    const outcome = await run([still, mp4], "webm");
    expect(outcome).toMatchObject({ tracks: expect.arrayContaining([{ type: "video", width: 320, height: 180 }]) });
  });

  it("makes a GIF of the window within 0.02 s", async () => {
    const outcome = await run([mp4, still, gif], "gif", { window: { start: 1.5, end: 3.2 }, gif: { gifFps: 10 } });
    expect(outcome).toMatchObject({ type: "image/gif", duration: expect.closeTo(1.7, 0.02) });
  });

  it("gives muted videos a silent sound track only as a reference", async () => {
    const muted = { ...mp4, settings: { mute: true } };
    expect(await run([muted, muted], "wav")).toMatchObject({ error: "The selection contains no audible tracks." });
    expect(await run([muted, muted], "wav", { reference: true })).toMatchObject({ duration: expect.closeTo(4, 0.15) });
  });

  // The planned lengths fail before any file is read, so the clips only claim their durations.
  it.each([
    ["mp3", 70, "Join up to 120 seconds total for MP3 output."],
    ["wav", 70, "Join up to 120 seconds total for WAV output."],
    ["mp4", 31, "Join up to 60 seconds total for MP4 output."],
  ])("two clips over the %s limit fail with that format's length sentence", async (format, seconds, message) => {
    const long = { ...mp4, duration: seconds };
    expect(await run([long, long], format)).toMatchObject({ error: message, opened: 0 });
  });

  it.each<[string, Spec, string]>([
    ["a sound layer that is a picture", { ...webm, audioLayer: "workspace/still.png" }, "webm"],
    ["a still that does not decode", { ...still, fixture: "audio.mp3" }, "webm"],
    ["a file without the sound it claims", { ...webm, fixture: "video-only.mp4" }, "wav"],
  ])("releases every opened input and item layer set when %s fails the join", async (_, broken, format) => {
    const outcome = await run([mp4, broken, mp4], format);
    expect(outcome).toHaveProperty("error");
    if (!("opened" in outcome)) return;
    expect(outcome.opened).toBeGreaterThan(0);
    expect(outcome.disposed).toBe(outcome.opened);
    expect(outcome.closed).toBe(outcome.prepared);
  });

  it("refuses a video with a colour edit in a visual join, not a still", async () => {
    const colour = {
      ...webm,
      settings: { colorEdit: { mode: "replace", source: "#ffffff", replacement: "#000000", tolerance: 8, feather: 0 } },
    };
    expect(await run([mp4, colour], "webm")).toMatchObject({
      error: "Reset color replacement on vp9-opus.webm before joining.",
    });
    // A still joins with its edit applied.
    const edited = { ...still, settings: colour.settings };
    expect(await run([mp4, edited], "webm")).toMatchObject({ duration: expect.closeTo(3, 0.15) });
  });

  it("stops with the signal's own reason", async () => {
    const outcome = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { joinMedia } = await w.load("/src/engine/joins/road.ts");
      const controller = new AbortController();
      controller.abort(new DOMException("stopped here", "AbortError"));
      try {
        await joinMedia([], "mp4", undefined, controller.signal);
        return "finished";
      } catch (error) {
        return `${(error as Error).name}: ${(error as Error).message}`;
      }
    });
    expect(outcome).toBe("AbortError: stopped here");
  });
});

describe("a still or GIF made into a clip", () => {
  it.each([
    ["a still held 2.5 s", { ...still, sequenceSeconds: 2.5 }, 2.5, 64, 48],
    ["a GIF over its trim", gif, 0.6, 120, 80],
  ])("%s", async (_, spec, seconds, width, height) => {
    const outcome = await run([{ ...spec, settings: { resizeMode: "original" } }], "webm", {}, true);
    expect(outcome).toMatchObject({
      duration: expect.closeTo(seconds, 0.15),
      tracks: [{ type: "video", width, height }],
    });
  });

  it("is the export dispatcher's road for a still exported as WebM", async () => {
    const outcome = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const file = await w.fixture("workspace/still.png");
      const item = {
        id: "s",
        name: "still.png",
        kind: "image",
        file,
        inputFormat: "PNG",
        width: 64,
        height: 48,
        duration: 0,
        audio: false,
        cursor: 0,
        preview: URL.createObjectURL(file),
      };
      const result = await exportItem(item, { format: "webm", start: 0, end: 0, resizeMode: "original" });
      return (await probeMedia(result.blob)).duration;
    });
    expect(outcome).toBeCloseTo(1, 1);
  });

  it("leaves a GIF's shared player to the file's other roads: joined, exported, joined again", async () => {
    const outcomes = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { joinMedia } = await w.load("/src/engine/joins/road.ts");
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const file = await w.fixture("workspace/anim.gif");
      const still = await w.fixture("workspace/still.png");
      const gifItem = {
        ...{ id: "g", name: "anim.gif", kind: "video", file, inputFormat: "GIF", width: 120, height: 80 },
        ...{ duration: 0.6, audio: false, cursor: 0, settings: { format: "gif", start: 0, end: 0.6 } },
      };
      const stillItem = {
        ...{ id: "s", name: "still.png", kind: "image", file: still, inputFormat: "PNG", width: 64, height: 48 },
        ...{ duration: 0, audio: false, preview: URL.createObjectURL(still), settings: { format: "webm" } },
      };
      const attempt = (work: () => Promise<{ bytes: number }>) =>
        work().then(
          (result) => (result.bytes > 0 ? "done" : "empty"),
          (error: Error) => `${error.name}: ${error.message}`,
        );
      const join = () => joinMedia([gifItem, stillItem], "webm", undefined, new AbortController().signal);
      const exported = (format: string) =>
        exportItem(gifItem, { ...gifItem.settings, format, resizeMode: "original" }, undefined, undefined);
      return [
        await attempt(join),
        await attempt(() => exported("gif")),
        await attempt(() => exported("png")),
        await attempt(join),
      ];
    });
    expect(outcomes).toEqual(["done", "done", "done", "done"]);
  });

  it("refuses GIF output", async () => {
    expect(await run([still], "gif", {}, true)).toMatchObject({ error: "Choose MP4 or WebM output." });
  });
});
