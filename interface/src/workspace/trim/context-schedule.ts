// One source-context request at a time: every change waits 200 ms of quiet and aborts the
// request before it, so the newest visible span wins.
import { windowTimers, type Timers } from "./timers";

export const CONTEXT_DELAY_MS = 200;

export interface ContextScheduleEvents<C> {
  loading(): void;
  loaded(context: C): void;
  failed(text: string): void;
}

export function createContextSchedule<C>(events: ContextScheduleEvents<C>, timers: Timers = windowTimers) {
  let timer: unknown = null;
  let current: AbortController | null = null;
  const cancel = () => {
    if (timer !== null) timers.clear(timer);
    timer = null;
    current?.abort();
    current = null;
  };
  return {
    /** The item or the visible span changed: `load` runs once the quiet period ends. */
    change(load: (signal: AbortSignal) => Promise<C>): void {
      cancel();
      events.loading();
      timer = timers.set(() => {
        timer = null;
        const controller = new AbortController();
        current = controller;
        load(controller.signal).then(
          (context) => {
            if (controller.signal.aborted) return;
            current = null;
            events.loaded(context);
          },
          (error: unknown) => {
            if (controller.signal.aborted || (error instanceof Error && error.name === "AbortError")) return;
            current = null;
            events.failed(String(error));
          },
        );
      }, CONTEXT_DELAY_MS);
    },
    stop: cancel,
  };
}
