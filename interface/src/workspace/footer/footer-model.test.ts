import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { automaticCheckEveryMs, createFooterModel, type FooterState } from "./footer-model";
import { footerTexts as T } from "./texts";

/** A shell whose answers the test scripts per command; every call is recorded. */
function fakeShell(answers: Record<string, Array<() => unknown>>) {
  const calls: Array<[string, Record<string, unknown> | undefined]> = [];
  const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
    calls.push([command, args]);
    const next = answers[command]?.shift();
    if (!next) throw `no answer for ${command}`;
    return next();
  });
  return { invoke, calls, count: (command: string) => calls.filter(([c]) => c === command).length };
}

const answer = (value: unknown) => () => value;
const refuse = (text: string) => () => {
  throw text;
};
const never = () => new Promise(() => {});

function mounted(answers: Record<string, Array<() => unknown>>) {
  const shell = fakeShell(answers);
  const seen: FooterState[] = [];
  const model = createFooterModel(shell.invoke, (s) => seen.push(s));
  model.mount();
  return { model, shell, seen };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("update checks", () => {
  it("checks at mount; a found update only changes the button", async () => {
    const { model, shell } = mounted({ check_update: [answer("3.1.0")], crash_reporting_enabled: [answer(true)] });
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls[0]).toEqual(["check_update", undefined]);
    expect(model.state()).toMatchObject({
      latestVersion: "3.1.0",
      statusText: "",
      checking: false,
      crashReports: true,
    });
  });

  it.each([
    ["manual, nothing newer", true, [answer(null)], "", T.upToDate],
    ["manual, found", true, [answer("3.2.0")], "3.2.0", ""],
    ["manual, failed", true, [refuse("Could not download the release description: …")], "3.1.0", T.checkFailed],
    ["automatic, failed: silent, keeps the offer", false, [refuse("boom")], "3.1.0", ""],
    ["automatic, nothing newer: back to no update", false, [answer(null)], "", ""],
  ])("%s", async (_name, manual, later, version, status) => {
    const { model } = mounted({ check_update: [answer("3.1.0"), ...later], crash_reporting_enabled: [answer(true)] });
    await vi.advanceTimersByTimeAsync(0);
    const running = model.checkForUpdates(manual);
    if (manual) expect(model.state().statusText).toBe(T.checking);
    await running;
    expect(model.state()).toMatchObject({ latestVersion: version, statusText: status, checking: false });
  });

  it("runs every 24 hours, clears the restart line, and stops at unmount", async () => {
    const { model, shell } = mounted({
      check_update: [answer(null), answer(null), answer(null)],
      crash_reporting_enabled: [answer(true)],
      set_crash_reporting: [answer(null)],
    });
    await vi.advanceTimersByTimeAsync(0);
    await model.toggleCrashReports();
    expect(model.state().statusText).toBe(T.restartToApply);
    await vi.advanceTimersByTimeAsync(automaticCheckEveryMs - 1);
    expect(shell.count("check_update")).toBe(1);
    expect(model.state().statusText).toBe(T.restartToApply);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.count("check_update")).toBe(2);
    expect(model.state().statusText).toBe("");
    model.unmount();
    await vi.advanceTimersByTimeAsync(automaticCheckEveryMs * 2);
    expect(shell.count("check_update")).toBe(2);
  });

  it("does not overlap checks, and none runs during an install", async () => {
    const { model, shell } = mounted({
      check_update: [answer("3.1.0"), never],
      crash_reporting_enabled: [answer(true)],
      install_update: [never],
    });
    await vi.advanceTimersByTimeAsync(0);
    void model.checkForUpdates(true);
    void model.checkForUpdates(true);
    expect(shell.count("check_update")).toBe(2);
    const other = mounted({
      check_update: [answer("3.1.0")],
      crash_reporting_enabled: [answer(true)],
      install_update: [never],
    });
    await vi.advanceTimersByTimeAsync(0);
    void other.model.installUpdate(false);
    await other.model.checkForUpdates(true);
    await vi.advanceTimersByTimeAsync(automaticCheckEveryMs);
    expect(other.shell.count("check_update")).toBe(1);
  });
});

describe("installing", () => {
  async function offered(install: Array<() => unknown>) {
    const m = mounted({
      check_update: [answer("3.1.0")],
      crash_reporting_enabled: [answer(false)],
      install_update: install,
    });
    await vi.advanceTimersByTimeAsync(0);
    m.model.openUpdateDialog(false);
    return m;
  }

  it("sends the offered version and keeps the dialog while the program restarts", async () => {
    const { model, shell } = await offered([never]);
    void model.installUpdate(false);
    void model.installUpdate(false);
    expect(shell.calls.filter(([c]) => c === "install_update")).toEqual([["install_update", { version: "3.1.0" }]]);
    expect(model.state()).toMatchObject({ installing: true, updateDialogOpen: true });
    // Escape (the dialog's cancel) and "Later" cannot close it now.
    model.closeUpdateDialog();
    expect(model.state().updateDialogOpen).toBe(true);
  });

  it.each([T.installFailed, "Check for updates again."])(
    "a failure (%s from the shell) closes the dialog and keeps offering the old version",
    async (shellText) => {
      const { model } = await offered([refuse(shellText)]);
      await model.installUpdate(false);
      expect(model.state()).toMatchObject({
        installing: false,
        updateDialogOpen: false,
        statusText: T.installFailed,
        latestVersion: "3.1.0",
      });
    },
  );

  it("does nothing while the workspace is busy", async () => {
    const { model, shell } = await offered([never]);
    model.closeUpdateDialog();
    model.openUpdateDialog(true);
    expect(model.state().updateDialogOpen).toBe(false);
    await model.installUpdate(true);
    expect(shell.count("install_update")).toBe(0);
  });
});

describe("crash-report switch", () => {
  it("stays hidden when the preference cannot be read", async () => {
    const { model, shell } = mounted({ check_update: [answer(null)], crash_reporting_enabled: [refuse("x")] });
    await vi.advanceTimersByTimeAsync(0);
    expect(model.state()).toMatchObject({ crashReports: undefined, statusText: "" });
    await model.toggleCrashReports();
    expect(shell.count("set_crash_reporting")).toBe(0);
  });

  it("flips only once the shell confirmed, and two quick clicks send one change", async () => {
    let confirm!: (value: unknown) => void;
    const { model, shell } = mounted({
      check_update: [answer(null)],
      crash_reporting_enabled: [answer(true)],
      set_crash_reporting: [() => new Promise((resolve) => (confirm = resolve)), refuse("Could not write the marker")],
    });
    await vi.advanceTimersByTimeAsync(0);
    const first = model.toggleCrashReports();
    void model.toggleCrashReports();
    expect(model.state().crashReports).toBe(true);
    confirm(null);
    await first;
    expect(shell.calls.filter(([c]) => c === "set_crash_reporting")).toEqual([
      ["set_crash_reporting", { enabled: false }],
    ]);
    expect(model.state()).toMatchObject({ crashReports: false, statusText: T.restartToApply });
    await model.toggleCrashReports();
    expect(shell.calls.at(-1)).toEqual(["set_crash_reporting", { enabled: true }]);
    expect(model.state()).toMatchObject({ crashReports: false, statusText: T.preferenceFailed });
  });
});
