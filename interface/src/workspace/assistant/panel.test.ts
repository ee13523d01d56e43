import { describe, expect, it } from "vitest";
import { newItem, stillSettings } from "../../model/defaults.ts";
import type { MediaItem } from "../../model/media-item.ts";
import { applySettingsPatch, patchSettings } from "../settings-patch.ts";
import { replayEdit, rewindSettings, settingsChange, type ReplayableEdit } from "./history.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { createPanelController, initialPanelState, type BoxKey, type PanelHost } from "./panel-controller.ts";
import type { AssistantSeams, SettingsTests } from "./seams.ts";
import { gifOutput, layer, videoItem } from "./test-items.ts";
import { untestedSettings } from "./untested-settings.ts";

const MEME = "make this an animated GIF meme with the text:\nTop line\nBottom line";

function imageItem(id: string, width = 2000): MediaItem {
  return newItem({
    id,
    name: `${id}.png`,
    file: new File([], `${id}.png`),
    kind: "image",
    inputFormat: "PNG",
    width,
    height: width / 2,
    duration: 0,
    audio: false,
    settings: stillSettings("png", width),
  });
}

/** A panel over plain items whose workspace side applies patches the way the workspace does. */
function panel(items: MediaItem[], options: { batch?: boolean; seams?: Partial<AssistantSeams> } = {}) {
  const state = initialPanelState();
  const log: string[] = [];
  const focused: string[] = [];
  const host: PanelHost = {
    items,
    batch: options.batch ?? false,
    prompt: "",
    disabled: false,
    onPromptChange: (text) => (host.prompt = text),
    log: (detail) => log.push(detail),
    settingsAfterPatch: (item, patch) => patchSettings(item, patch),
    onApply: (records) => records.forEach((r) => applySettingsPatch(r.test.patch, [r.source])),
    onUpdateGif: (item, patch) => applySettingsPatch(patch, [item]),
    onReplay: (steps) => steps.forEach((s) => applySettingsPatch({}, [s.source], { replacement: s.next })),
  };
  const controller = createPanelController(
    state,
    () => host,
    { settings: untestedSettings, ...options.seams },
    {
      box: () => focused.push("box"),
      entry: (index) => focused.push(`entry ${index}`),
      toggle: () => focused.push("toggle"),
      inBox: () => true,
    },
  );
  const type = async (text: string) => {
    controller.changeText(text);
    await controller.run();
  };
  const edit = async (index: number, text: string) => {
    controller.startEdit(index);
    controller.changeText(text);
    await controller.run();
  };
  const remove = async (index: number) => {
    controller.startEdit(index);
    await controller.deleteEntry();
  };
  return { state, host, log, focused, controller, type, edit, remove };
}

const summaries = (p: ReturnType<typeof panel>) => p.state.history.map((entry) => entry.summary);
const plain = (item: MediaItem) => JSON.parse(JSON.stringify(item.settings));

describe("running a request", () => {
  it.each<[string, string, () => MediaItem[], boolean, string]>([
    ["no items", "1200px wide", () => [], false, MSG.noItems],
    ["no rule", "make it nice", () => [imageItem("a")], false, MSG.hint],
    ["a meme on a batch", MEME, () => [videoItem(640, 360, 8)], true, MSG.memeScope],
    ["a meme on an image", MEME, () => [imageItem("a")], false, MSG.memeScope],
    ["settings on a video", "1200px wide", () => [videoItem(640, 360, 8)], false, MSG.needsImage],
    [
      "a generative edit on a video",
      "replace the sky with a sunset",
      () => [videoItem(640, 360, 8)],
      false,
      MSG.needsImage,
    ],
    [
      "a generative edit without its run",
      "replace the sky with a sunset",
      () => [imageItem("a")],
      false,
      MSG.cannotRun,
    ],
    ["a lighting edit without its run", "enhance lighting", () => [imageItem("a")], false, MSG.cannotRun],
    ["a byte target without tests", "under 250 KB", () => [imageItem("a")], false, MSG.cannotRun],
    ["a crop on an MP4 output", "crop to square", () => [videoItem(640, 360, 8)], false, MSG.hint],
  ])("%s: says so, logs it and keeps no entry", async (_, text, items, batch, message) => {
    const p = panel(items(), { batch });
    const before = p.host.items.map(plain);
    await p.type(text);
    expect(p.state.message).toBe(message);
    expect(p.log[0]).toBe(MSG.request(text.trim()));
    expect(p.log.at(-1)).toBe(message);
    expect(p.state.history).toEqual([]);
    expect(p.state.busy).toBe(false);
    expect(p.host.items.map(plain)).toEqual(before);
  });

  it("applies a settings request, keeps the entry with the changed fields and clears the prompt", async () => {
    const a = imageItem("a");
    const p = panel([a]);
    await p.type("1200px wide jpeg");
    expect(a.settings).toMatchObject({ format: "jpg", resizeMode: "width", width: 1200 });
    expect(summaries(p)).toEqual(["1 file · PNG → JPG · Resize to 1200 px wide"]);
    expect(p.state.history[0].replay.files[0].fields.sort()).toEqual(["format", "resizeMode", "width"]);
    expect(p.state.applied?.heading).toBe("Applied settings to this file");
    expect(p.host.prompt).toBe("");
    // Typing again hides the box of the last run.
    p.controller.changeText("u");
    expect(p.state.applied).toBeNull();
  });

  it("turns a video into a GIF meme, then frames the GIF, each with its own entry and message", async () => {
    const v = videoItem(1280, 720, 40);
    const p = panel([v]);
    await p.type(MEME);
    expect(p.state.message).toBe(MSG.memeReady + MSG.memeShortened);
    expect(v.settings).toMatchObject({ format: "gif", start: 0, end: 6, width: 480 });
    await p.type("crop to square");
    expect(p.state.message).toBe(MSG.gifFraming);
    await p.type("set background to transparent");
    expect(p.state.message).toBe(MSG.gifBackground);
    expect(summaries(p)).toEqual([
      "Animated GIF · 2 captions added",
      "Centered crop · 270 × 270",
      "GIF canvas background · transparent",
    ]);
    expect(p.state.history[1].replay.edit).toEqual({ kind: "gif", command: "crop to square" });
  });

  it("shows an error of the framing rules and keeps no entry", async () => {
    const p = panel([gifOutput()]);
    await p.type("zoom to 500%");
    expect(p.state.message).toBe(MSG.zoomRange);
    expect(p.state.history).toEqual([]);
  });

  it("does nothing while blocked or with a blank request", async () => {
    const p = panel([imageItem("a")]);
    await p.type("   ");
    p.host.disabled = true;
    await p.type("1200px wide");
    expect(p.log).toEqual([]);
  });

  it("hands a pixel edit to its run and shows what the run says", async () => {
    const p = panel([imageItem("a"), videoItem(640, 360, 5)], {
      seams: { pixelEdit: async (request, context) => ({ message: `${request.kind} ${context.items.length}` }) },
    });
    await p.type("enhance lighting");
    expect(p.state.message).toBe("enhance 1");
    expect(p.state.history).toEqual([]);
  });

  it("offers the generative edit for the images whose cutout failed, with the request text", async () => {
    const offered: { request: string; reason: string; ids: string[]; busy: boolean }[] = [];
    const p = panel([imageItem("a"), imageItem("flat")], {
      batch: true,
      seams: {
        pixelEdit: async (_, context) => ({
          message: "1 local previews ready.",
          offer: { items: context.items.filter((item) => item.id === "flat"), reason: "Local cutout failed." },
        }),
        generative: (request, reason, context) => {
          offered.push({ request, reason, ids: context.items.map((item) => item.id), busy: p.state.busy });
          return new Promise(() => {});
        },
      },
    });
    await p.type("remove the background");
    expect(offered).toEqual([
      { request: "remove the background", reason: "Local cutout failed.", ids: ["flat"], busy: false },
    ]);
    expect(p.state.message).toBe("1 local previews ready.");
  });

  it("shows what the offered previews report, and a keystroke discards them", async () => {
    // The previews live outside the card; the view passes their report on as it changes.
    const outside = { announcement: "", message: "", discarded: 0 };
    const p = panel([imageItem("a")], {
      seams: {
        pixelEdit: async () => {
          Object.assign(outside, { announcement: "Edited preview ready to review", message: "Local edit ready." });
          return { message: outside.message };
        },
        results: {
          clear: () => {
            Object.assign(outside, { announcement: "", message: "" });
            outside.discarded++;
          },
          report: () => outside,
        },
      },
    });
    const follow = () => p.controller.followOutside({ ...outside });
    await p.type("remove the white background");
    follow();
    expect([p.state.announcement, p.state.message, p.state.folded]).toEqual([
      "Edited preview ready to review",
      "Local edit ready.",
      true,
    ]);
    expect(p.focused).toEqual(["toggle"]);

    // Kept: the new report replaces the old one.
    Object.assign(outside, { announcement: "Edited version kept", message: "Edited version kept." });
    follow();
    expect([p.state.announcement, p.state.message]).toEqual(["Edited version kept", "Edited version kept."]);

    // Kept in part: no announcement any more, the message stays.
    Object.assign(outside, { announcement: "", message: "1 version kept. 1 could not be added to the workspace." });
    follow();
    expect([p.state.announcement, p.state.message, p.state.folded]).toEqual([
      "",
      "1 version kept. 1 could not be added to the workspace.",
      false,
    ]);

    const before = outside.discarded;
    p.controller.changeText("r");
    expect(outside.discarded).toBe(before + 1);
    follow();
    expect([p.state.announcement, p.state.message, p.state.folded]).toEqual(["", "", false]);
  });

  it("clears its lines when the previews it reported are discarded elsewhere", async () => {
    const p = panel([imageItem("a")]);
    p.controller.followOutside({
      announcement: "2 edited previews ready to review",
      message: "2 local previews ready.",
    });
    p.controller.followOutside({ announcement: "", message: "" });
    expect([p.state.announcement, p.state.message, p.state.folded]).toEqual(["", "", false]);

    // Its own lines are not the previews' to clear.
    p.state.message = "Request cancelled.";
    p.controller.followOutside({ announcement: "", message: "" });
    expect(p.state.message).toBe("Request cancelled.");
  });
});

describe("the request box's keys", () => {
  const key = (fields: Partial<BoxKey>) => {
    const event = {
      key: "Enter",
      shiftKey: false,
      repeat: false,
      isComposing: false,
      keyCode: 13,
      defaultPrevented: false,
      prevented: false,
      preventDefault() {
        event.prevented = true;
      },
      ...fields,
    };
    return event;
  };

  it.each<[string, Partial<BoxKey>, boolean, { sends: boolean; prevented: boolean }]>([
    ["Enter", {}, false, { sends: true, prevented: true }],
    ["Shift+Enter", { shiftKey: true }, false, { sends: false, prevented: false }],
    ["Enter while composing", { isComposing: true }, false, { sends: false, prevented: false }],
    ["Enter with key code 229", { keyCode: 229 }, false, { sends: false, prevented: false }],
    ["Enter already handled", { defaultPrevented: true }, false, { sends: false, prevented: false }],
    ["a held-down Enter", { repeat: true }, false, { sends: false, prevented: true }],
    ["Enter on a coarse pointer", {}, true, { sends: false, prevented: false }],
  ])("%s", async (_, fields, coarse, expected) => {
    const p = panel([imageItem("a")]);
    p.controller.changeText("1200px wide");
    const event = key(fields);
    p.controller.keydown(event, coarse);
    await Promise.resolve();
    expect({ sends: p.state.history.length === 1, prevented: event.prevented }).toEqual(expected);
  });

  it("Escape ends an edit and focuses its entry", async () => {
    const p = panel([imageItem("a")]);
    await p.type("1200px wide");
    p.controller.startEdit(0);
    p.controller.keydown(key({ key: "Escape" }), false);
    expect(p.state.editing).toBeNull();
    expect(p.focused.at(-1)).toBe("entry 0");
  });
});

describe("editing and deleting history entries", () => {
  it("deleting the first of three framing entries on a GIF rewinds and runs the other two again", async () => {
    const gif = gifOutput();
    const original = plain(gif);
    const p = panel([gif]);
    await p.type("crop to square");
    await p.type("zoom in");
    await p.type("make the background transparent");
    await p.remove(0);
    expect(p.state.message).toBe(MSG.deleted + MSG.reappliedLater(2));
    expect(summaries(p)).toEqual(["Centered zoom · 125%", "GIF canvas background · transparent"]);
    const { gifZoom, outputBackground, ...rest } = plain(gif);
    expect({ gifZoom, outputBackground }).toEqual({ gifZoom: 1.25, outputBackground: expect.anything() });
    expect(rest).toEqual(original);
    expect(p.focused.at(-1)).toBe("entry 0");
  });

  it("editing the meme's captions makes it again and runs the later framing on it", async () => {
    const v = videoItem(1280, 720, 40, { layers: [layer({ name: "logo", memeCaption: false })] });
    const p = panel([v]);
    await p.type(MEME);
    await p.type("crop to square");
    await p.type("zoom in");
    await p.edit(0, "make this a gif with the text: New top");
    expect(p.state.message).toBe(MSG.updated + MSG.reappliedLater(2));
    expect(summaries(p)).toEqual([
      "Animated GIF · 1 caption added",
      "Centered crop · 270 × 270",
      "Centered zoom · 125%",
    ]);
    const layers = v.settings.layers!;
    expect(layers.map((l) => l.name)).toEqual(["logo", "Meme top caption"]);
    expect(v.settings).toMatchObject({ format: "gif", width: 270, height: 270, gifZoom: 1.25, end: 6 });
  });

  it("deleting the meme that made the GIF fails on the later crop and changes nothing", async () => {
    const v = videoItem(1280, 720, 10);
    const p = panel([v]);
    await p.type(MEME);
    await p.type("crop to square");
    const settings = plain(v);
    const history = [...p.state.history];
    await p.remove(0);
    expect(p.state.message).toBe(MSG.reapplyFailed("crop to square", MSG.replayGif));
    expect(plain(v)).toEqual(settings);
    expect(p.state.history).toEqual(history);
    expect(p.state.editing).toBe(0);
  });

  it("deleting the only entry restores the changed fields of every file it touched", async () => {
    const items = [imageItem("a"), imageItem("b", 3000)];
    const before = items.map(plain);
    const p = panel(items, { batch: true });
    await p.type("800 px wide webp");
    expect(summaries(p)).toEqual(["2 files · PNG → WEBP · Resize to 800 px wide"]);
    await p.remove(0);
    expect(items.map(plain)).toEqual(before);
    expect(p.state.message).toBe(MSG.deleted);
    expect(p.state.folded).toBe(false);
    expect(p.focused.at(-1)).toBe("box");
  });

  it("editing a settings entry tests every image of it again and updates its summary", async () => {
    const tested: string[] = [];
    const tests: SettingsTests = {
      ...untestedSettings,
      test: async (item, request) => {
        tested.push(`${item.id} ${request.target}`);
        return { patch: { ...request.patch, format: "jpg", quality: 60 } };
      },
      run: async (request, context) => {
        const records = context.items.map((source) => ({
          source,
          before: { ...source.settings },
          test: { patch: { ...request.patch, format: "jpg" as const, quality: 75 } },
        }));
        return { records, problems: [], summary: `under ${request.target}` };
      },
      summary: (records) => `${records.length} files · tested`,
    };
    const items = [imageItem("a"), imageItem("b")];
    const p = panel(items, { batch: true, seams: { settings: tests } });
    await p.type("under 250 KB");
    await p.edit(0, "under 100 KB");
    expect(tested).toEqual(["a 100000", "b 100000"]);
    expect(summaries(p)).toEqual(["2 files · tested"]);
    expect(items.map((item) => item.settings.quality)).toEqual([60, 60]);
  });

  it.each<[string, string, string]>([
    ["a request that is no settings, meme or framing", "enhance lighting", MSG.revisionKind],
    ["a request the rules refuse", "zoom to 900%", MSG.zoomRange],
  ])("an edit to %s is refused with its own sentence", async (_, text, message) => {
    const gif = gifOutput();
    const p = panel([gif]);
    await p.type("crop to square");
    const settings = plain(gif);
    await p.edit(0, text);
    expect(p.state.message).toBe(message);
    expect(plain(gif)).toEqual(settings);
  });

  it("a replay is refused when the settings changed while it ran", async () => {
    const a = imageItem("a");
    let change = () => {};
    const tests: SettingsTests = {
      ...untestedSettings,
      test: async (item, request) => {
        change();
        return untestedSettings.test(item, request, new AbortController().signal);
      },
    };
    const p = panel([a], { seams: { settings: tests } });
    await p.type("1200px wide");
    await p.type("jpeg");
    change = () => applySettingsPatch({ quality: 40 }, [a]);
    await p.remove(0);
    expect(p.state.message).toBe(MSG.replayRaced);
    expect(a.settings).toMatchObject({ width: 1200, format: "jpg", quality: 40 });
    expect(p.state.history).toHaveLength(2);
  });

  it("a replay is refused when an entry's file is no longer among the items", async () => {
    const [a, b] = [imageItem("a"), imageItem("b")];
    const p = panel([a, b], { batch: true });
    await p.type("1200px wide");
    p.host.items = [a];
    await p.remove(0);
    expect(p.state.message).toBe(MSG.replayFiles);
  });
});

describe("settings changes and rewinding", () => {
  it("lists the fields that differ on either side, layers compared by their text", () => {
    const before = { format: "png", start: 0, end: 5, quality: 75, layers: [layer({ id: "1", text: "a" })] };
    const after = { format: "png", start: 0, end: 5, width: 9, layers: [layer({ id: "1", text: "b" })] };
    expect(settingsChange("x", before as never, after as never).fields.sort()).toEqual(["layers", "quality", "width"]);
  });

  it("puts back only the meme captions of the layers, after the layers present now", () => {
    const v = videoItem(640, 360, 8);
    const oldCaption = layer({ id: "old", memeCaption: true });
    const before = { ...v.settings, layers: [layer({ id: "logo" }), oldCaption] };
    v.settings = { ...v.settings, layers: [layer({ id: "new", memeCaption: true }), layer({ id: "sticker" })] };
    const rewound = rewindSettings(
      [v],
      [{ edit: { kind: "meme", captions: ["x"] }, files: [settingsChange("v", before, v.settings)] }],
    );
    expect(rewound.get("v")!.layers!.map((l) => l.id)).toEqual(["sticker", "old"]);
  });
});

describe("replaying one entry", () => {
  const aborted = new AbortController();
  aborted.abort(new DOMException("stopped", "AbortError"));
  it.each<[string, ReplayableEdit, () => MediaItem[], AbortSignal, string]>([
    [
      "settings on a video",
      { kind: "settings", patch: { width: 800 } },
      () => [videoItem(640, 360, 5)],
      new AbortController().signal,
      MSG.replayImage,
    ],
    [
      "a meme on two files",
      { kind: "meme", captions: ["hi"] },
      () => [videoItem(640, 360, 5), videoItem(640, 360, 5)],
      new AbortController().signal,
      MSG.replayVideo,
    ],
    [
      "a meme on an image",
      { kind: "meme", captions: ["hi"] },
      () => [imageItem("a")],
      new AbortController().signal,
      MSG.replayVideo,
    ],
    [
      "a crop on an MP4 output",
      { kind: "gif", command: "crop to square" },
      () => [videoItem(640, 360, 5)],
      new AbortController().signal,
      MSG.replayGif,
    ],
    [
      "anything once stopped",
      { kind: "gif", command: "crop to square" },
      () => [gifOutput()],
      aborted.signal,
      "stopped",
    ],
  ])("%s is refused", async (_, edit, files, signal, message) => {
    await expect(
      replayEdit(edit, files(), (item, patch) => patchSettings(item, patch), signal, untestedSettings),
    ).rejects.toThrow(message);
  });
});
