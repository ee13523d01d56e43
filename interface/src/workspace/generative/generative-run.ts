// The generative edit offer and its run, for the assistant panel: the access check behind the
// confirmation box, then one upload per image, a paused retry after the service's request
// limit on a batch, and the stop button that ends the remaining uploads.
import {
  ACCESS_TIMEOUT_MS,
  checkImageEditAccess,
  ImageEditLimited,
  requestImageEdit,
  withTimeout,
  type EditMode,
  type EditRoads,
  type Fetch,
  pageTimers,
  type LogPlace,
  type Timers,
} from "./image-edit-client";
import { GENERATIVE_MESSAGES as M } from "./messages";

export const LIMIT_PAUSE_MS = 60_000;

export interface GenerativeOffer<S> {
  sources: S[];
  prompt: string;
  /** The panel's scope key when the offer was made. */
  scope: string;
  reason: string;
  /** Made on the batch: numbered status lines, the paused retry and the stop button. */
  batch: boolean;
  mode?: EditMode;
  checking: boolean;
  error?: string;
}

/** What the run writes; the panel keeps it reactive. */
export interface GenerativeState<S> {
  offer: GenerativeOffer<S> | null;
  /** A generative run is going on. */
  running: boolean;
  stopRequested: boolean;
  busy: boolean;
  status: string;
  message: string;
}

export interface EditedPreview<S> {
  source: S;
  file: File;
  url: string;
}

/** The panel's side of the run. */
export interface GenerativeHost<S extends { name: string }> extends Omit<EditRoads<S>, "fetch"> {
  fetch?: Fetch;
  /** The panel's scope key now. */
  scopeKey(): string;
  /** The panel is disabled or busy with something else. */
  blocked(): boolean;
  previewCount(): number;
  appendPreview(preview: EditedPreview<S>): void;
  addProblem(problem: { name: string; message: string }): void;
  announce(text: string): void;
  objectUrl(file: File): string;
  timers?: Timers;
}

export function initialGenerativeState<S>(): GenerativeState<S> {
  return { offer: null, running: false, stopRequested: false, busy: false, status: "", message: "" };
}

/** The line the box shows under the file names, or nothing. */
export function offerLine<S>(
  offer: GenerativeOffer<S>,
  scopeKey: string,
): { text: string; role?: "alert" | "status" } | undefined {
  if (scopeKey !== offer.scope) return { text: M.selectionChanged, role: "alert" };
  if (offer.mode === "demo") return { text: M.demo };
  if (offer.mode === "openai") return { text: offer.sources.length === 1 ? M.openaiOne : M.openaiMany };
  if (offer.checking) return { text: M.checkingServer, role: "status" };
  if (offer.error !== undefined) return { text: offer.error, role: "alert" };
  return undefined;
}

export function confirmLabel<S>(offer: GenerativeOffer<S>): string {
  return offer.mode === "demo" ? M.runDemo : M.confirm(offer.sources.length);
}

export function confirmDisabled<S>(offer: GenerativeOffer<S>, scopeKey: string, blocked: boolean): boolean {
  return blocked || offer.mode === undefined || scopeKey !== offer.scope;
}

const isAbort = (error: unknown) => error instanceof DOMException && error.name === "AbortError";

export function createGenerativeEdits<S extends { name: string }>(state: GenerativeState<S>, host: GenerativeHost<S>) {
  const timers = host.timers ?? pageTimers;
  let controller: AbortController | null = null;
  let resumePause: (() => void) | null = null;

  const fresh = () => {
    controller?.abort();
    controller = new AbortController();
    return controller.signal;
  };

  /** Waits the limit pause, or less when stopped or aborted. */
  const pause = (signal: AbortSignal) =>
    new Promise<void>((resolve) => {
      const end = () => {
        timers.clearTimeout(timer);
        signal.removeEventListener("abort", end);
        resumePause = null;
        resolve();
      };
      const timer = timers.setTimeout(end, LIMIT_PAUSE_MS);
      signal.addEventListener("abort", end, { once: true });
      resumePause = end;
    });

  async function offer(sources: S[], prompt: string, reason: string, batch: boolean): Promise<void> {
    const scope = host.scopeKey();
    state.offer = { sources, prompt, scope, reason, batch, checking: true };
    const current = state.offer;
    host.log("On device", M.checkingAccess);
    const signal = fresh();
    const timed = withTimeout(signal, ACCESS_TIMEOUT_MS, timers);
    try {
      const mode = await checkImageEditAccess(timed.signal, host.fetch);
      if (signal.aborted || state.offer !== current) return;
      current.mode = mode;
      host.log("On device", M.available(mode));
    } catch (error) {
      if (signal.aborted || state.offer !== current) return;
      current.error = error instanceof Error ? error.message : String(error);
      host.log("On device", current.error);
    } finally {
      timed.dispose();
    }
    current.checking = false;
    host.setPlace("On device");
  }

  /** "Cancel", a new request, a keystroke or the panel's removal. */
  function cancel(): void {
    controller?.abort();
    controller = null;
    resumePause?.();
    state.offer = null;
  }

  function stopRemaining(): void {
    state.stopRequested = true;
    resumePause?.();
  }

  async function run(): Promise<void> {
    const current = state.offer;
    if (host.blocked() || !current || !current.mode || current.scope !== host.scopeKey()) return;
    const { sources, prompt, mode, batch } = current;
    state.offer = null;
    const signal = fresh();
    state.busy = true;
    state.running = true;
    state.stopRequested = false;
    const before = host.previewCount();
    let submitted = 0;
    let problems = 0;
    try {
      for (const [index, source] of sources.entries()) {
        if (state.stopRequested || signal.aborted) break;
        const line = M.editing(index + 1, sources.length, batch);
        state.status = line;
        try {
          let file: File;
          try {
            file = await requestImageEdit(source, prompt, mode, signal, host);
          } catch (error) {
            if (!(error instanceof ImageEditLimited) || !batch || state.stopRequested || signal.aborted) throw error;
            state.status = M.paused;
            await pause(signal);
            if (state.stopRequested || signal.aborted) break;
            state.status = line;
            file = await requestImageEdit(source, prompt, mode, signal, host);
          }
          if (!signal.aborted) host.appendPreview({ source, file, url: host.objectUrl(file) });
        } catch (error) {
          if (signal.aborted || isAbort(error)) return;
          const message = error instanceof Error ? error.message : String(error);
          host.log("On device", `${source.name}: ${message}`);
          host.addProblem({ name: source.name, message });
          problems++;
        }
        submitted++;
      }
      if (signal.aborted) return;
      const made = host.previewCount() - before;
      const stopped = sources.length - submitted;
      state.message = M.summary(mode === "demo", made, sources.length, stopped);
      if (made > 0 && stopped === 0 && problems === 0) host.announce(M.ready(made));
    } finally {
      host.setPlace("On device");
      state.busy = false;
      state.running = false;
      state.stopRequested = false;
      state.status = "";
    }
  }

  return { offer, cancel, run, stopRemaining };
}

export type GenerativeEdits = ReturnType<typeof createGenerativeEdits>;
export type { LogPlace };
