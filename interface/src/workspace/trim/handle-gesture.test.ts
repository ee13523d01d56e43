// Hold versus drag on a trim handle, with fake timers and pointer positions as the page sends them.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createHandleGesture, HOLD_MS } from "./handle-gesture";
import { createContextSchedule, CONTEXT_DELAY_MS } from "./context-schedule";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function gesture() {
  const hold = vi.fn<(x: number) => void>();
  const drag = vi.fn<(x: number) => void>();
  return { hold, drag, g: createHandleGesture({ hold, drag }) };
}

describe("a press on a trim handle", () => {
  it.each([
    ["held still for 550 ms zooms in", [], HOLD_MS, 1, []],
    ["released before 550 ms does nothing", [], HOLD_MS - 1, 0, []],
    ["a 5 px wobble is still a hold", [105, 95], HOLD_MS, 1, []],
    ["moved 6 px starts a drag and never zooms", [106, 130], HOLD_MS * 2, 0, [106, 130]],
  ] as const)("%s", (_, moves, wait, holds, drags) => {
    const { hold, drag, g } = gesture();
    expect(g.down(100, 0)).toBe(true);
    for (const x of moves) g.move(x);
    vi.advanceTimersByTime(wait);
    expect(hold).toHaveBeenCalledTimes(holds);
    if (holds) expect(hold).toHaveBeenCalledWith(100);
    expect(drag.mock.calls.map(([x]) => x)).toEqual(drags);
  });

  it("ignores other buttons and moves without a press", () => {
    const { hold, drag, g } = gesture();
    expect(g.down(100, 2)).toBe(false);
    g.move(200);
    vi.advanceTimersByTime(HOLD_MS);
    expect(hold).not.toHaveBeenCalled();
    expect(drag).not.toHaveBeenCalled();
  });

  it("pointer up clears the hold and ends the drag", () => {
    const { hold, drag, g } = gesture();
    g.down(100, 0);
    g.up();
    g.move(150);
    vi.advanceTimersByTime(HOLD_MS);
    expect(hold).not.toHaveBeenCalled();
    expect(drag).not.toHaveBeenCalled();
  });
});

describe("the source-context schedule", () => {
  it("loads after 200 ms of quiet, and a newer change aborts the older request", async () => {
    const events = { loading: vi.fn(), loaded: vi.fn(), failed: vi.fn() };
    const schedule = createContextSchedule<string>(events);
    const signals: AbortSignal[] = [];
    let finishFirst!: (value: string) => void;
    schedule.change((signal) => {
      signals.push(signal);
      return new Promise((resolve) => (finishFirst = resolve));
    });
    vi.advanceTimersByTime(CONTEXT_DELAY_MS - 1);
    expect(signals).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(signals).toHaveLength(1);
    schedule.change(async (signal) => {
      signals.push(signal);
      return "second";
    });
    expect(signals[0]!.aborted).toBe(true);
    finishFirst("first");
    vi.advanceTimersByTime(CONTEXT_DELAY_MS);
    await vi.runAllTimersAsync();
    expect(events.loaded.mock.calls).toEqual([["second"]]);
    expect(events.loading).toHaveBeenCalledTimes(2);
  });

  it("a change inside the quiet period replaces the waiting one; failures keep their text, aborts are ignored", async () => {
    const events = { loading: vi.fn(), loaded: vi.fn(), failed: vi.fn() };
    const schedule = createContextSchedule<string>(events);
    const first = vi.fn(async () => "never");
    schedule.change(first);
    schedule.change(async () => {
      throw new Error("This runtime cannot decode the source waveform.");
    });
    await vi.runAllTimersAsync();
    expect(first).not.toHaveBeenCalled();
    expect(events.failed.mock.calls).toEqual([["Error: This runtime cannot decode the source waveform."]]);
    schedule.change(async () => {
      throw new DOMException("Aborted", "AbortError");
    });
    await vi.runAllTimersAsync();
    expect(events.failed).toHaveBeenCalledTimes(1);
  });
});
