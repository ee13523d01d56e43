import { describe, expect, it } from "vitest";
import { installWindowBehaviour } from "./window-behaviour";

// Records listeners like a window would and dispatches plain event objects to them.
function fakeWindow() {
  const listeners: { type: string; fn: (e: any) => void; options?: AddEventListenerOptions }[] = [];
  const classes = new Set<string>();
  return {
    classes,
    listeners,
    target: {
      addEventListener: (type: string, fn: (e: any) => void, options?: AddEventListenerOptions) =>
        void listeners.push({ type, fn, options }),
    },
    root: { classList: { add: (name: string) => void classes.add(name) } },
    // True when some listener cancelled the event.
    dispatch(type: string, fields: Record<string, unknown> = {}) {
      let cancelled = false;
      const event = { type, ...fields, preventDefault: () => void (cancelled = true) };
      for (const l of listeners) if (l.type === type) l.fn(event);
      return cancelled;
    },
  };
}

describe("installWindowBehaviour", () => {
  it("in the shell swallows zoom keys, ctrl-wheel, pinches, gestures and every context menu", () => {
    const w = fakeWindow();
    installWindowBehaviour({ target: w.target, root: w.root, inShell: true, coarsePointer: false });
    expect(w.classes.has("vantrel-window")).toBe(true);
    const cases: [string, Record<string, unknown>, boolean][] = [
      ["keydown", { metaKey: true, key: "+" }, true],
      ["keydown", { metaKey: true, key: "0" }, true],
      ["keydown", { ctrlKey: true, key: "=" }, true],
      ["keydown", { ctrlKey: true, key: "-" }, true],
      ["keydown", { ctrlKey: true, key: "a" }, false],
      ["keydown", { key: "+" }, false],
      ["wheel", { ctrlKey: true }, true],
      ["wheel", { ctrlKey: false }, false],
      ["touchmove", { touches: [1, 2] }, true],
      ["touchmove", { touches: [1] }, false],
      ["gesturestart", {}, true],
      ["gesturechange", {}, true],
      ["contextmenu", {}, true],
    ];
    for (const [type, fields, cancelled] of cases)
      expect([type, fields, w.dispatch(type, fields)]).toEqual([type, fields, cancelled]);
    for (const type of ["wheel", "touchmove", "gesturestart", "gesturechange"]) {
      expect(w.listeners.find((l) => l.type === type)?.options?.passive).toBe(false);
    }
    expect(w.listeners.find((l) => l.type === "contextmenu")?.options?.capture).toBe(true);
  });

  it("on a touch device outside the shell suppresses zoom but keeps the context menu", () => {
    const w = fakeWindow();
    installWindowBehaviour({ target: w.target, root: w.root, inShell: false, coarsePointer: true });
    expect(w.classes.has("vantrel-window")).toBe(true);
    expect(w.dispatch("touchmove", { touches: [1, 2] })).toBe(true);
    expect(w.dispatch("contextmenu")).toBe(false);
  });

  it("in a plain browser with a mouse installs nothing", () => {
    const w = fakeWindow();
    installWindowBehaviour({ target: w.target, root: w.root, inShell: false, coarsePointer: false });
    expect(w.classes.size).toBe(0);
    expect(w.listeners).toEqual([]);
  });
});
