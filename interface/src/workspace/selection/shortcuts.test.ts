import { describe, expect, it } from "vitest";
import { shortcutFor, type ShortcutContext, type ShortcutKey } from "./shortcuts";

const key = (k: string, fields: Partial<ShortcutKey> = {}): ShortcutKey => ({
  key: k,
  defaultPrevented: false,
  isComposing: false,
  metaKey: false,
  ctrlKey: true,
  altKey: false,
  shiftKey: false,
  ...fields,
});
const idle: ShortcutContext = {
  pendingDeletion: true,
  filesDialogOpen: false,
  addDialogOpen: false,
  settingDialogOpen: false,
  busy: false,
  focusEditable: false,
};

describe("shortcutFor", () => {
  it.each<[string, ShortcutKey, Partial<ShortcutContext>, ReturnType<typeof shortcutFor>]>([
    ["Ctrl+Z with a pending deletion", key("z"), {}, "undo"],
    ["Cmd+Z with a pending deletion", key("z", { ctrlKey: false, metaKey: true }), {}, "undo"],
    ["Ctrl+Z with caps lock", key("Z"), {}, "undo"],
    ["Ctrl+Z in a text field keeps the field's own undo", key("z"), { focusEditable: true }, null],
    ["Ctrl+Z with nothing to undo", key("z"), { pendingDeletion: false }, null],
    ["Ctrl+Z with the files dialog open", key("z"), { filesDialogOpen: true }, null],
    ["Ctrl+Z with the add-files dialog open", key("z"), { addDialogOpen: true }, null],
    ["Ctrl+Z while busy", key("z"), { busy: true }, null],
    ["Ctrl+Shift+Z (redo elsewhere)", key("z", { shiftKey: true }), {}, null],
    ["Ctrl+Alt+Z", key("z", { altKey: true }), {}, null],
    ["Z alone", key("z", { ctrlKey: false }), {}, null],
    ["a key already handled", key("z", { defaultPrevented: true }), {}, null],
    ["during composition", key("z", { isComposing: true }), {}, null],
    ["Ctrl+O", key("o"), {}, "open-files"],
    ["Ctrl+O in a text field", key("o"), { focusEditable: true }, "open-files"],
    ["Ctrl+O while busy keeps the browser's open dialog away", key("o"), { busy: true }, "prevent"],
    ["Ctrl+O with the add-files dialog open", key("o"), { addDialogOpen: true }, null],
    ["Ctrl+O with the file-name dialog open", key("o"), { settingDialogOpen: true }, null],
  ])("%s", (_name, pressed, context, action) => {
    expect(shortcutFor(pressed, { ...idle, ...context })).toBe(action);
  });
});
