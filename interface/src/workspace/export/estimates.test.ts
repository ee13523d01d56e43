import { describe, expect, it, vi } from "vitest";
import type { PreviewResult, SizeEstimate } from "../../model/records";
import { createEstimateScheduler, type EstimateRoads } from "./estimates";
import type { MediaItem } from "../../model/media-item";
import { heldItem } from "../test-support";

const target: SizeEstimate = {
  low: 1,
  high: 2,
  method: "Target bitrate · approximate; content and encoder affect size",
};
const measured: SizeEstimate = {
  low: 3,
  high: 4,
  method: "Measured 2 encoded sections · approximate; scene complexity varies",
};

function fakeTimers() {
  let next = 1;
  const pending = new Map<number, () => void>();
  return {
    timers: {
      setTimeout: (callback: () => void, ms: number) => {
        expect(ms).toBe(700);
        pending.set(next, callback);
        return next++;
      },
      clearTimeout: (handle: unknown) => {
        pending.delete(handle as number);
      },
    },
    fire() {
      const callbacks = [...pending.values()];
      pending.clear();
      callbacks.forEach((callback) => callback());
    },
    get count() {
      return pending.size;
    },
  };
}

function setup(preview: (item: MediaItem, signal: AbortSignal) => Promise<PreviewResult>) {
  const clock = fakeTimers();
  const roads: EstimateRoads = {
    estimateOutputSize: vi.fn(() => target),
    renderPreview: vi.fn((item, _settings, _position, signal) => preview(item, signal)),
    holdOf: () => undefined,
    timers: clock.timers,
  };
  return { clock, roads, scheduler: createEstimateScheduler(roads) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("estimate scheduler", () => {
  it("two changes within the quiet period start one pass", async () => {
    const { clock, roads, scheduler } = setup(async () => ({ original: "", estimate: measured }));
    const items = [heldItem("a"), heldItem("b")];
    scheduler.update({ active: true, items });
    items[0]!.settings.quality = 50;
    scheduler.update({ active: true, items });
    expect(clock.count).toBe(1);
    clock.fire();
    await settle();
    expect(roads.estimateOutputSize).toHaveBeenCalledTimes(2);
    expect(items.map((item) => item.estimate)).toEqual([measured, measured]);
  });

  it("a newer change aborts the running pass and its result is not stored", async () => {
    let release!: () => void;
    const signals: AbortSignal[] = [];
    const { clock, scheduler } = setup((_item, signal) => {
      signals.push(signal);
      return new Promise((resolve) => {
        release = () => resolve({ original: "", estimate: measured });
      });
    });
    const item = heldItem("a");
    scheduler.update({ active: true, items: [item] });
    clock.fire();
    await settle();
    expect(item.estimate).toBe(target);
    scheduler.update({ active: true, items: [item] });
    expect(signals[0]!.aborted).toBe(true);
    release();
    await settle();
    expect(item.estimate).toBe(target);
  });

  it("keeps a measured estimate when the settings changed meanwhile, and skips items without a picture", async () => {
    const { clock, roads, scheduler } = setup(async (item) => {
      item.settings.quality = 10;
      return { original: "", estimate: measured };
    });
    const item = heldItem("a");
    const sound = { ...heldItem("s"), width: 0 };
    scheduler.update({ active: true, items: [item, sound] });
    clock.fire();
    await settle();
    expect(item.estimate).toBe(target);
    expect(sound.estimate).toBe(target);
    expect(roads.renderPreview).toHaveBeenCalledTimes(1);
  });

  it("does nothing while inactive", () => {
    const { clock, scheduler } = setup(async () => ({ original: "" }));
    scheduler.update({ active: false, items: [heldItem("a")] });
    expect(clock.count).toBe(0);
  });
});
