import { describe, expect, it, vi } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { contextMenuPoint, menuPlacement } from "./menu";
import {
  backgroundMenuActions,
  itemMenuActions,
  rowMenuActions,
  settingsMenuActions,
  type MenuFacts,
  type MenuHandlers,
} from "./menu-actions";
import { downloadOriginal, revealOriginal } from "./original-file";

const viewport = { width: 1000, height: 700 };
const menu = { width: 200, height: 180 };

describe("menu placement", () => {
  it.each([
    ["at the point", { x: 100, y: 120 }, { left: 100, top: 120 }],
    ["left of a trigger's point", { x: 400, y: 120, trigger: true }, { left: 200, top: 120 }],
    ["near the bottom-right corner", { x: 990, y: 690 }, { left: 794, top: 514 }],
    ["near the upper-left corner with a trigger", { x: 20, y: 2, trigger: true }, { left: 6, top: 6 }],
    ["above the window", { x: -50, y: -40 }, { left: 6, top: 6 }],
  ])("%s", (_, point, expected) => {
    expect(menuPlacement(point, menu, viewport)).toEqual(expected);
  });

  it("keeps 6 px from the upper left when the menu is larger than the window", () => {
    expect(menuPlacement({ x: 500, y: 500 }, { width: 1200, height: 900 }, viewport)).toEqual({ left: 6, top: 6 });
  });

  it.each([
    ["a pointer position", { clientX: 300, clientY: 40 }, { x: 300, y: 40 }],
    ["no pointer position", { clientX: 0, clientY: 0 }, { x: 62, y: 92 }],
  ])("a right-click menu opens at %s", (_, event, expected) => {
    expect(contextMenuPoint(event, { left: 50, top: 80 })).toEqual(expected);
  });
});

const item = (over: Partial<MediaItem> = {}) =>
  ({ id: "a", name: "clip.mp4", file: new File(["x"], "clip.mp4"), sourceToken: "t1", ...over }) as MediaItem;

function facts(over: Partial<MenuFacts> = {}): MenuFacts {
  return {
    busy: false,
    exporting: false,
    batchMode: false,
    isSelected: () => true,
    queueLength: 2,
    singleOutput: false,
    exportAllowed: true,
    hasCompleted: false,
    ...over,
  };
}

function handlers(): MenuHandlers & { calls: string[] } {
  const calls: string[] = [];
  const record = (name: string) => (target?: MediaItem) => calls.push(target ? `${name}:${target.id}` : name);
  return {
    calls,
    editItem: record("edit"),
    downloadOriginal: record("download"),
    exportItem: record("export"),
    toggleItem: record("toggle"),
    deleteItem: record("delete"),
    revealOriginal: record("reveal"),
    exportSelection: record("exportSelection"),
    saveCompleted: record("saveCompleted"),
    addFiles: record("add"),
    manageSelection: record("manage"),
  };
}

/** "label" for an enabled entry, "label (off)" for a disabled one, "label !" for a destructive one. */
const shown = (actions: { label: string; disabled?: boolean; destructive?: boolean }[]) =>
  actions.map((a) => `${a.label}${a.disabled ? " (off)" : ""}${a.destructive ? " !" : ""}`);

describe("the menus' entries", () => {
  it.each([
    [
      "row menu",
      () => rowMenuActions(item(), facts(), handlers()),
      ["Edit file", "Download original", "Convert & export", "Disable file", "Delete from queue !"],
    ],
    [
      "row menu while busy, item not selected",
      () => rowMenuActions(item(), facts({ busy: true, isSelected: () => false }), handlers()),
      ["Edit file", "Download original", "Convert & export", "Enable file (off)", "Delete from queue !"],
    ],
    [
      "item menu",
      () => itemMenuActions(item(), facts(), handlers()),
      ["Edit individually", "Export this file", "Reveal original", "Remove from queue !"],
    ],
    [
      "item menu of a sample in batch mode",
      () => itemMenuActions(item({ sourceToken: undefined }), facts({ batchMode: true }), handlers()),
      ["Edit individually", "Export this file", "Reveal original (off)", "Disable file", "Remove from queue !"],
    ],
    [
      "item menu while busy",
      () => itemMenuActions(item(), facts({ busy: true }), handlers()),
      ["Edit individually (off)", "Export this file (off)", "Reveal original", "Remove from queue (off) !"],
    ],
    [
      "media-panel menu",
      () => itemMenuActions(item(), facts(), handlers(), true),
      ["Export this file", "Reveal original"],
    ],
    [
      "settings menu",
      () => settingsMenuActions(facts({ hasCompleted: true }), handlers()),
      ["Export selection", "Save completed exports…"],
    ],
    [
      "settings menu of a single output without a result",
      () => settingsMenuActions(facts({ singleOutput: true }), handlers()),
      ["Export combined file", "Save completed exports… (off)"],
    ],
    [
      "settings menu while exporting",
      () => settingsMenuActions(facts({ busy: true, exporting: true, hasCompleted: true }), handlers()),
      ["Export selection (off)", "Save completed exports… (off)"],
    ],
    [
      "settings menu without an allowed export",
      () => settingsMenuActions(facts({ exportAllowed: false }), handlers()),
      ["Export selection (off)", "Save completed exports… (off)"],
    ],
    ["background menu", () => backgroundMenuActions(facts(), handlers()), ["Add files…", "Manage selection…"]],
    [
      "background menu of an empty queue",
      () => backgroundMenuActions(facts({ queueLength: 0 }), handlers()),
      ["Add files…", "Manage selection… (off)"],
    ],
    [
      "background menu while busy",
      () => backgroundMenuActions(facts({ busy: true }), handlers()),
      ["Add files… (off)", "Manage selection… (off)"],
    ],
  ])("%s", (_, build, expected) => {
    expect(shown(build())).toEqual(expected);
  });

  it("each entry runs its own handler", () => {
    const h = handlers();
    const all = [
      ...rowMenuActions(item(), facts(), h),
      ...itemMenuActions(item(), facts({ batchMode: true }), h),
      ...settingsMenuActions(facts(), h),
      ...backgroundMenuActions(facts(), h),
    ];
    for (const action of all) action.run();
    expect(h.calls).toEqual([
      "edit:a",
      "download:a",
      "export:a",
      "toggle:a",
      "delete:a",
      "edit:a",
      "export:a",
      "reveal:a",
      "toggle:a",
      "delete:a",
      "exportSelection",
      "saveCompleted",
      "add",
      "manage",
    ]);
  });
});

describe("the original file", () => {
  it("is downloaded under its name and the start is logged", () => {
    const download = vi.fn();
    const log = vi.fn();
    downloadOriginal(item(), download, log);
    expect(download).toHaveBeenCalledWith(expect.any(File), "clip.mp4");
    expect(log).toHaveBeenCalledWith("On device", "Download started: clip.mp4");
  });

  it.each([
    ["revealed by its token", async () => null, ""],
    ["a refusal's sentence shown", async () => Promise.reject("Source file not found"), "Source file not found"],
    [
      "an error's sentence without its kind",
      async () => Promise.reject(new Error("No file manager answered")),
      "No file manager answered",
    ],
  ])("%s", async (_, answer, message) => {
    const state = { message: "" };
    const invoke = vi.fn(answer);
    await revealOriginal(state, item(), invoke);
    expect(invoke).toHaveBeenCalledWith("reveal_source_file", { token: "t1" });
    expect(state.message).toBe(message);
  });

  it("a sample without a token asks nothing of the shell", async () => {
    const invoke = vi.fn();
    await revealOriginal({ message: "" }, item({ sourceToken: undefined }), invoke);
    expect(invoke).not.toHaveBeenCalled();
  });
});
