import { describe, expect, it } from "vitest";
import { afterFirstPaint, type PaintTimers } from "./after-first-paint";

// Timers that run only when the test says so.
function manualTimers() {
  const frames: (() => void)[] = [];
  const tasks: { callback: () => void; ms: number }[] = [];
  const timers: PaintTimers = {
    requestAnimationFrame: (callback) => frames.push(callback),
    setTimeout: (callback, ms) => tasks.push({ callback, ms }),
  };
  const runFrames = () => frames.splice(0).forEach((f) => f());
  const runTasks = (upToMs: number) =>
    tasks
      .splice(0)
      .filter((t) => t.ms <= upToMs || (tasks.push(t), false))
      .forEach((t) => t.callback());
  return { timers, runFrames, runTasks };
}

describe("afterFirstPaint", () => {
  it.each([
    { name: "a painted page runs the work in the task after the frame", frames: true, upToMs: 0, runs: 1 },
    { name: "nothing runs before the frame or the fallback", frames: false, upToMs: 0, runs: 0 },
    { name: "a page that paints no frame runs the work after the fallback", frames: false, upToMs: 250, runs: 1 },
    { name: "frame and fallback both firing still run the work once", frames: true, upToMs: 250, runs: 1 },
  ])("$name", ({ frames, upToMs, runs }) => {
    const clock = manualTimers();
    let count = 0;
    afterFirstPaint(() => (count += 1), 250, clock.timers);
    if (frames) clock.runFrames();
    clock.runTasks(upToMs);
    clock.runTasks(upToMs);
    expect(count).toBe(runs);
  });
});
