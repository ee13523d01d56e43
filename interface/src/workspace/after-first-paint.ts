// Work that the first screen does not need waits until that screen has been painted: the next
// animation frame, then the first task after it. A page that paints no frames (a hidden window)
// gets the work after `fallbackMs` instead. `run` is called once.

export interface PaintTimers {
  requestAnimationFrame(callback: () => void): unknown;
  setTimeout(callback: () => void, ms: number): unknown;
}

const pageTimers: PaintTimers = {
  requestAnimationFrame: (callback) => globalThis.requestAnimationFrame(() => callback()),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
};

export function afterFirstPaint(run: () => void, fallbackMs = 250, timers: PaintTimers = pageTimers): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    run();
  };
  timers.requestAnimationFrame(() => timers.setTimeout(once, 0));
  timers.setTimeout(once, fallbackMs);
}
