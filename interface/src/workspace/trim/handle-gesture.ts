// Press, hold and drag of one trim handle, apart from the page: holding still zooms in around
// the handle, moving past the threshold turns the press into a drag that sends the edge.
import { windowTimers, type Timers } from "./timers";

export const HOLD_MS = 550;
/** A move of more than this many px is a drag. */
export const DRAG_THRESHOLD = 5;

export interface GestureEvents {
  /** The hold elapsed without a drag: zoom in around the handle, at this pointer x. */
  hold(clientX: number): void;
  /** A drag move: the pointer is at this x. */
  drag(clientX: number): void;
}

export function createHandleGesture(events: GestureEvents, timers: Timers = windowTimers) {
  let press: { x: number; moved: boolean } | null = null;
  let timer: unknown = null;
  const stopTimer = () => {
    if (timer !== null) timers.clear(timer);
    timer = null;
  };
  return {
    /** A press of the primary button; other buttons are ignored. Answers whether it started. */
    down(clientX: number, button: number): boolean {
      if (button !== 0) return false;
      stopTimer();
      press = { x: clientX, moved: false };
      timer = timers.set(() => {
        timer = null;
        if (press && !press.moved) events.hold(press.x);
      }, HOLD_MS);
      return true;
    },
    move(clientX: number): void {
      if (!press) return;
      if (!press.moved && Math.abs(clientX - press.x) > DRAG_THRESHOLD) {
        press.moved = true;
        stopTimer();
      }
      if (press.moved) events.drag(clientX);
    },
    /** Pointer up or cancel. */
    up(): void {
      stopTimer();
      press = null;
    },
    get dragging(): boolean {
      return press?.moved === true;
    },
  };
}

export type HandleGesture = ReturnType<typeof createHandleGesture>;
