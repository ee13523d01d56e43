import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  invokeAnyCommand,
  invokeCommand,
  isDesktopShell,
  listenEvent,
  toCallbackId,
  unlistenEvent,
  type ShellInternals,
} from "./bridge";
import { SHELL_MESSAGES } from "./messages";

type Globals = { __VANTREL_SHELL__?: unknown; __VANTREL_INTERNALS__?: ShellInternals };
const globals = globalThis as Globals;

// A stand-in for the shell's injected internals: records calls, answers from a table.
function fakeInternals(answers: Record<string, (args: any) => unknown> = {}) {
  const callbacks = new Map<number, { fn: (data: unknown) => void; once: boolean }>();
  let next = 1;
  const calls: { cmd: string; args: unknown; options: unknown }[] = [];
  const removedListeners: [string, number][] = [];
  const internals: ShellInternals = {
    async invoke(cmd, args, options) {
      calls.push({ cmd, args, options });
      const answer = answers[cmd];
      if (!answer) throw `command ${cmd} not allowed`;
      return answer(args);
    },
    transformCallback(fn, once = false) {
      const id = next++;
      callbacks.set(id, { fn, once });
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    runCallback(id, data) {
      const entry = callbacks.get(id);
      if (entry?.once) callbacks.delete(id);
      entry?.fn(data);
    },
    unregisterListener(event, eventId) {
      removedListeners.push([event, eventId]);
    },
  };
  return { internals, calls, callbacks, removedListeners };
}

afterEach(() => {
  delete globals.__VANTREL_SHELL__;
  delete globals.__VANTREL_INTERNALS__;
});

describe("outside the shell", () => {
  it("is not the desktop shell and commands reject with a clear sentence", async () => {
    expect(isDesktopShell()).toBe(false);
    await expect(invokeCommand("pick_source_files")).rejects.toThrow(SHELL_MESSAGES.noShell);
    await expect(listenEvent("vantrel-source-drop", () => {})).rejects.toThrow(SHELL_MESSAGES.noShell);
  });
});

describe("inside the shell", () => {
  let fake: ReturnType<typeof fakeInternals>;
  beforeEach(() => {
    fake = fakeInternals({
      "plugin:event|listen": () => 42,
      "plugin:event|unlisten": () => null,
      read_source_file: () => new Uint8Array([1, 2, 3]).buffer,
    });
    globals.__VANTREL_SHELL__ = true;
    globals.__VANTREL_INTERNALS__ = fake.internals;
  });

  it("recognises the flag", () => expect(isDesktopShell()).toBe(true));

  it("passes command, arguments (default {}) and options through and settles with the answer", async () => {
    const bytes = await invokeCommand("read_source_file", { token: "t" }, { headers: { a: "b" } });
    expect(new Uint8Array(bytes)).toEqual(new Uint8Array([1, 2, 3]));
    await expect(invokeAnyCommand("core:window|close")).rejects.toBe("command core:window|close not allowed");
    expect(fake.calls).toEqual([
      { cmd: "read_source_file", args: { token: "t" }, options: { headers: { a: "b" } } },
      { cmd: "core:window|close", args: {}, options: undefined },
    ]);
  });

  it("registers callbacks once or for good", () => {
    const seen: unknown[] = [];
    const once = toCallbackId((d) => seen.push(["once", d]), true);
    const always = toCallbackId((d) => seen.push(["always", d]));
    for (const id of [once, always, once, always]) fake.internals.runCallback(id, id);
    expect(seen).toEqual([
      ["once", once],
      ["always", always],
      ["always", always],
    ]);
  });

  it("listens to any target, delivers events and unsubscribes with the answered id", async () => {
    const handler = vi.fn();
    const unlisten = await listenEvent("vantrel-source-drop", handler);
    expect(fake.calls[0]).toMatchObject({
      cmd: "plugin:event|listen",
      args: { event: "vantrel-source-drop", target: { kind: "Any" }, handler: expect.any(Number) },
    });
    const handlerId = (fake.calls[0].args as { handler: number }).handler;
    const event = { event: "vantrel-source-drop", id: 42, payload: [{ token: "a", name: "x.mp4" }] };
    fake.internals.runCallback(handlerId, event);
    fake.internals.runCallback(handlerId, event);
    expect(handler).toHaveBeenCalledTimes(2);
    expect(handler).toHaveBeenCalledWith(event);

    await unlisten();
    expect(fake.removedListeners).toEqual([["vantrel-source-drop", 42]]);
    expect(fake.calls[1]).toEqual({
      cmd: "plugin:event|unlisten",
      args: { event: "vantrel-source-drop", eventId: 42 },
      options: undefined,
    });
  });

  it("a refused subscription rejects and leaves no callback behind", async () => {
    globals.__VANTREL_INTERNALS__ = fakeInternals().internals;
    const refusing = globals.__VANTREL_INTERNALS__ as ShellInternals;
    const spy = vi.spyOn(refusing, "unregisterCallback");
    await expect(listenEvent("bad name!", () => {})).rejects.toBe("command plugin:event|listen not allowed");
    expect(spy).toHaveBeenCalledTimes(1);
  });

  it("unlistenEvent removes the local registration before asking the shell", async () => {
    const order: string[] = [];
    fake.internals.unregisterListener = () => void order.push("local");
    const invoke = fake.internals.invoke;
    fake.internals.invoke = (cmd, args, options) => (order.push(cmd), invoke(cmd, args, options));
    await unlistenEvent("vantrel-source-drop", 7);
    expect(order).toEqual(["local", "plugin:event|unlisten"]);
  });
});
