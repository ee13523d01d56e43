import { describe, expect, it, vi } from "vitest";
import type { AudioLayer } from "../../model/layer";
import type { MediaItem } from "../../model/media-item";
import type { JoinOptions } from "../../engine/joins/index.ts";
import { resultsCeiling } from "../export/export-run";
import { initialWorkspaceState, type WorkspaceState } from "../state";
import { exportSingle, type JoinEngine } from "./actions";
import { createJoinController } from "./controller";
import { joinedPreviewItem, prepareAudioComparison, renderJoinedSection, totalSize } from "./preview";
import { combinedPreviewKey, singleOutputView, type SingleOutputView } from "./single-output";

let ids = 0;
function item(kind: MediaItem["kind"], format: string, duration = 4): MediaItem {
  const picture = kind !== "audio";
  return {
    id: `i${++ids}`,
    name: `${kind}${ids}`,
    file: new File([new Uint8Array(10)], "f"),
    kind,
    inputFormat: kind === "image" ? "PNG" : kind === "audio" ? "WAV" : "MP4",
    width: picture ? 640 : 0,
    height: picture ? 480 : 0,
    duration: kind === "image" ? 0 : duration,
    audio: kind !== "image",
    cursor: 0,
    settings: { format: format as "wav", start: 0, end: kind === "image" ? 0 : duration, resizeMode: "original" },
    status: "Ready",
    progress: 0,
  };
}

const music = (enabled = true): AudioLayer => ({
  id: "music",
  enabled,
  name: "music.wav",
  start: 1,
  end: 3,
  kind: "audio",
  file: new File([new Uint8Array(44)], "music.wav"),
  gain: 1,
  mode: "mix",
  offset: 0,
});

/** A workspace whose batch is the given items, all selected; joined unless the items are stills. */
function workspace(items: MediaItem[], sharedLayers = [music()]): WorkspaceState {
  const state = initialWorkspaceState();
  state.queue = items;
  state.selection = items.map((one) => one.id);
  state.batchView = true;
  state.join.chosen = items.some((one) => one.kind !== "image");
  state.sharedLayers = sharedLayers;
  return state;
}

const viewOf = (state: WorkspaceState): SingleOutputView =>
  singleOutputView({
    join: state.join,
    items: state.queue,
    commonFormat: state.queue[0]!.settings.format,
    encoders: { aac: false, opus: false },
    sharedLayers: state.sharedLayers,
  })!;

/** An engine that records each join's format and options; `held` joins finish only when aborted. */
function recordingEngine(held = false) {
  const joins: { format: string; options?: JoinOptions; signal: AbortSignal }[] = [];
  const engine: JoinEngine = {
    joinMedia: vi.fn(async (_items, format, _progress, signal, _max, _side, _seconds, options) => {
      joins.push({ format, options, signal });
      if (held) await new Promise((_, fail) => signal.addEventListener("abort", () => fail(signal.reason)));
      return { blob: new Blob([new Uint8Array(100)]), bytes: 100 };
    }) as JoinEngine["joinMedia"],
    combineImages: vi.fn(async () => ({ blob: new Blob([new Uint8Array(50)]), bytes: 50 })) as never,
  };
  return { engine, joins };
}

describe("the shared layers in every join of a joined output", () => {
  const signal = () => new AbortController().signal;
  it.each<[string, () => MediaItem[], (state: WorkspaceState, engine: JoinEngine) => Promise<unknown>]>([
    [
      "a section of a joined video",
      () => [item("video", "mp4"), item("video", "mp4")],
      (state, engine) => renderJoinedSection(viewOf(state), state.join, engine, 0, signal(), true),
    ],
    [
      "the sound comparison of a joined WAV",
      () => [item("audio", "wav"), item("audio", "wav")],
      (state, engine) => prepareAudioComparison(viewOf(state), state.join, engine, 0, signal(), () => undefined),
    ],
    [
      "the export of a joined WAV",
      () => [item("audio", "wav"), item("audio", "wav")],
      (state, engine) =>
        exportSingle(state, viewOf(state), {
          engine: async () => engine,
          roads: { prepareSaver: () => async () => "Saved.", objectUrl: () => "blob:joined" },
        }),
    ],
  ])("%s mixes in a copy of the music; the originals stay without it", async (_name, items, run) => {
    const state = workspace(items());
    const { engine, joins } = recordingEngine();
    await run(state, engine);
    const [output, original] = joins;
    expect(output!.options?.layers).toEqual([music()]);
    expect(output!.options?.layers?.[0]).not.toBe(state.sharedLayers[0]);
    if (original) expect(original.options?.layers ?? []).toEqual([]);
  });

  it.each<[string, boolean, number]>([
    ["reuses the prepared comparison while the shared layers are unchanged", true, 2],
    ["joins again once a shared layer changed", false, 3],
  ])("the export %s", async (_name, enabled, joinCount) => {
    const state = workspace([item("audio", "wav"), item("audio", "wav")]);
    const { engine, joins } = recordingEngine();
    const controller = createJoinController(
      state,
      { destination: { prepareSave: () => async () => "Saved." } as never, applySettingsPatch: () => undefined },
      { engine: async () => engine, objectUrl: () => "blob:x", canEncodeAvc: async () => true },
    );
    controller.follow(viewOf(state));
    await controller.prepareComparison(viewOf(state));
    state.sharedLayers[0]!.enabled = enabled;
    controller.follow(viewOf(state));
    await controller.exportSingle(viewOf(state));
    expect(joins).toHaveLength(joinCount);
    // The saved output is the comparison's own (the first join) or the export's new one.
    expect(joins[joinCount === 2 ? 0 : 2]!.options?.layers).toEqual([music(enabled)]);
    expect(state.singleOutput?.status).toBe("Complete");
  });
});

describe("the joined video in the preview comparison", () => {
  it.each<[string, number, number]>([
    ["a position before the window", 0, 2],
    ["a position inside it", 3.5, 3.5],
    ["a position at its end", 9, 5.999],
  ])("%s", (_name, position, cursor) => {
    const state = workspace([item("video", "webm", 4), item("video", "webm", 4)], []);
    state.join.trim = { start: 2, end: 6 };
    const shown = joinedPreviewItem(viewOf(state), position);
    expect(shown).toMatchObject({ id: "joined-output", duration: 8, cursor, inputFormat: "WEBM" });
    expect(shown.settings).toMatchObject({ start: 2, end: 6, resizeMode: "original", format: "webm" });
  });
});

describe("the combined preview as the exact size", () => {
  const stills = () => [item("image", "gif"), item("image", "gif")];
  it.each<[string, AudioLayer[], boolean]>([
    ["without shared layers", [], true],
    ["with a disabled shared layer", [music(false)], true],
    ["with an enabled shared layer, which the slideshow cannot mix", [music()], false],
  ])("%s", (_name, layers, exact) => {
    const state = workspace(stills(), layers);
    const before = viewOf(state);
    state.join.combinedPreview = { key: combinedPreviewKey(before), blob: new Blob(), bytes: 2_000 };
    const view = viewOf(state);
    expect(view.slideshow).toBe(exact);
    expect(totalSize(view, state.join)?.exact ?? false).toBe(exact);
    expect(view.record.estimate !== undefined).toBe(exact);
  });
});

describe("what is kept for a single output is released with it", () => {
  function setUp(items: MediaItem[], held = false) {
    const state = workspace(items);
    const { engine, joins } = recordingEngine(held);
    const revoke = vi.fn();
    let urls = 0;
    const controller = createJoinController(
      state,
      { destination: {} as never, applySettingsPatch: () => undefined },
      { engine: async () => engine, objectUrl: () => `blob:${++urls}`, revoke, canEncodeAvc: async () => true },
    );
    return { state, controller, revoke, joins };
  }
  const sounds = () => [item("audio", "wav"), item("audio", "wav")];

  it.each<[string, (state: WorkspaceState) => SingleOutputView | undefined]>([
    ["the batch leaves as individual files", () => undefined],
    [
      "a file's trim changes the output",
      (state) => {
        state.queue[0]!.settings.end = 2;
        return viewOf(state);
      },
    ],
  ])("the prepared comparison goes when %s", async (_name, change) => {
    const { state, controller, revoke } = setUp(sounds());
    controller.follow(viewOf(state));
    await controller.prepareComparison(viewOf(state));
    controller.follow(viewOf(state));
    expect(state.join.comparison?.urls).toEqual({ original: "blob:1", output: "blob:2" });
    controller.follow(change(state));
    expect(state.join.comparison).toBeUndefined();
    expect(revoke.mock.calls.map(([url]) => url).sort()).toEqual(["blob:1", "blob:2"]);
  });

  it("a preparation still running when the output goes is stopped and keeps nothing", async () => {
    const { state, controller, joins } = setUp(sounds(), true);
    controller.follow(viewOf(state));
    const preparing = controller.prepareComparison(viewOf(state));
    await vi.waitFor(() => expect(joins).toHaveLength(1));
    controller.follow(undefined);
    await preparing;
    expect(joins[0]!.signal.aborted).toBe(true);
    expect(state.join.comparison).toBeUndefined();
    expect(state.join.comparisonProgress).toBeUndefined();
  });

  it.each<[string, number, string | undefined]>([
    ["fits beside what is held", resultsCeiling - 200, undefined],
    [
      "would pass the memory ceiling with what is held",
      resultsCeiling - 199,
      "Error: The full audio comparison exceeds the 150 MB memory limit. Shorten the sequence.",
    ],
  ])("a comparison that %s", async (_name, held, error) => {
    const { state, controller, revoke } = setUp(sounds());
    // The exported single output counts with the queue's results.
    state.singleOutput = { ...state.queue[0]!, result: { blob: new Blob(), bytes: held, url: "blob:held" } };
    controller.follow(viewOf(state));
    await controller.prepareComparison(viewOf(state));
    expect(state.join.comparisonError).toBe(error);
    expect(state.join.comparison !== undefined).toBe(error === undefined);
    expect(revoke).not.toHaveBeenCalled();
  });

  it.each<[string, boolean, (state: WorkspaceState) => SingleOutputView | undefined]>([
    ["nothing changed", true, (state) => viewOf(state)],
    ["the batch leaves as individual files", false, () => undefined],
    [
      "a shared layer is enabled",
      false,
      (state) => {
        state.sharedLayers = [music()];
        return viewOf(state);
      },
    ],
  ])("the combined preview when %s: kept %s", (_name, kept, change) => {
    const { state, controller } = setUp([item("image", "gif"), item("image", "gif")]);
    state.sharedLayers = [];
    const view = viewOf(state);
    controller.follow(view);
    state.join.combinedPreview = { key: combinedPreviewKey(view), blob: new Blob(), bytes: 2_000 };
    controller.follow(change(state));
    expect(state.join.combinedPreview !== undefined).toBe(kept);
  });
});
