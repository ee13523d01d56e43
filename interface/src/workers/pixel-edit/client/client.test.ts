import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeWorkerDeps, type FakeWorker } from "../../testing/fake-worker";
import type { WorkerJobDeps } from "../../job";
import { editPixelsInWorker } from "./client";

let workers: FakeWorker[];
let deps: WorkerJobDeps;

beforeEach(() => {
  vi.useFakeTimers();
  ({ deps, workers } = fakeWorkerDeps());
});
afterEach(() => vi.useRealTimers());

describe("editPixelsInWorker", () => {
  it("transfers the pixels, reports progress and settles on the edited buffer", async () => {
    const pixels = new Uint8ClampedArray(8);
    const progress: number[] = [];
    const edit = editPixelsInWorker("enhance", pixels, 2, 1, (f) => progress.push(f), undefined, deps);
    const [worker] = workers;
    expect(worker.posted).toEqual([{ kind: "enhance", width: 2, height: 1, pixels: pixels.buffer }]);
    expect(worker.transferred).toEqual([[pixels.buffer]]);
    worker.emit("message", { data: { progress: 0.5 } });
    worker.emit("message", { data: { pixels: new ArrayBuffer(8), background: 0 } });
    const result = await edit;
    expect(progress).toEqual([0.5]);
    expect(result.pixels).toHaveLength(8);
    expect(worker.terminated).toBe(true);
  });

  it("fails with the worker's error and times out after 120 s", async () => {
    const failed = editPixelsInWorker("cutout", new Uint8ClampedArray(4), 1, 1, undefined, undefined, deps);
    workers[0].emit("message", { data: { error: "Error: broken" } });
    await expect(failed).rejects.toMatchObject({ name: "Error", message: "broken" });

    const slow = editPixelsInWorker("cutout", new Uint8ClampedArray(4), 1, 1, undefined, undefined, deps);
    const outcome = expect(slow).rejects.toThrow("The pixel edit timed out. Try a smaller image.");
    await vi.advanceTimersByTimeAsync(120_000);
    await outcome;
    expect(workers[1].terminated).toBe(true);
  });
});
