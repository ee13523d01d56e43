// The desktop footer's behaviour apart from its markup: the update control's states, the
// crash-report switch and the status line, over an injected shell call and timer.
import type { InvokeCommand } from "../../shell/bridge";
import type { ShellAnswer } from "../../shell/contract";
import { footerTexts as T } from "./texts";

export interface FooterTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export interface FooterState {
  latestVersion: string; // offered by the last successful check; empty when none
  statusText: string;
  crashReports: boolean | undefined; // undefined until the shell answered
  installing: boolean;
  checking: boolean;
  updateDialogOpen: boolean;
}

export const automaticCheckEveryMs = 86_400_000;

export function createFooterModel(
  invoke: InvokeCommand,
  onChange: (state: FooterState) => void,
  timers: FooterTimers = globalThis,
) {
  const state: FooterState = {
    latestVersion: "",
    statusText: "",
    crashReports: undefined,
    installing: false,
    checking: false,
    updateDialogOpen: false,
  };
  let timer: unknown;
  let preferencePending = false;
  const changed = () => onChange({ ...state });

  async function checkForUpdates(manual = false) {
    if (state.checking || state.installing) return;
    state.checking = true;
    // An automatic check clears whatever the status line said.
    state.statusText = manual ? T.checking : "";
    changed();
    try {
      const found = (await invoke("check_update")) as ShellAnswer<"check_update">;
      state.latestVersion = found ?? "";
      if (manual) state.statusText = found ? "" : T.upToDate;
    } catch {
      // An automatic check fails silently and keeps what it had.
      if (manual) state.statusText = T.checkFailed;
    } finally {
      state.checking = false;
      changed();
    }
  }

  async function installUpdate(busy: boolean) {
    if (busy || state.installing) return;
    state.installing = true;
    changed();
    try {
      await invoke("install_update", { version: state.latestVersion });
      // Success never gets here in practice: the program restarts.
    } catch {
      state.installing = false;
      state.updateDialogOpen = false;
      state.statusText = T.installFailed;
      changed();
    }
  }

  // Clicks while a change waits for the shell are ignored, so two quick clicks send one change.
  async function toggleCrashReports() {
    if (state.crashReports === undefined || preferencePending) return;
    preferencePending = true;
    const enabled = !state.crashReports;
    try {
      await invoke("set_crash_reporting", { enabled });
      state.crashReports = enabled;
      state.statusText = T.restartToApply;
    } catch {
      state.statusText = T.preferenceFailed;
    } finally {
      preferencePending = false;
      changed();
    }
  }

  function openUpdateDialog(busy: boolean) {
    if (busy || !state.latestVersion) return;
    state.updateDialogOpen = true;
    changed();
  }

  // "Later", or the dialog's own closing; refused while installing.
  function closeUpdateDialog() {
    if (state.installing || !state.updateDialogOpen) return;
    state.updateDialogOpen = false;
    changed();
  }

  function mount() {
    void checkForUpdates();
    invoke("crash_reporting_enabled").then(
      (enabled) => {
        state.crashReports = (enabled as ShellAnswer<"crash_reporting_enabled">) === true;
        changed();
      },
      () => {}, // the switch stays hidden
    );
    timer = timers.setInterval(() => void checkForUpdates(), automaticCheckEveryMs);
  }

  function unmount() {
    if (timer !== undefined) timers.clearInterval(timer);
    timer = undefined;
  }

  return {
    state: () => ({ ...state }),
    checkForUpdates,
    installUpdate,
    toggleCrashReports,
    openUpdateDialog,
    closeUpdateDialog,
    mount,
    unmount,
  };
}

export type FooterModel = ReturnType<typeof createFooterModel>;
