import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeWorkerDeps, type FakeWorker } from "../../testing/fake-worker";
import type { WorkerJobDeps } from "../../job";
import { JPEG_WORKER_MESSAGES } from "../shared/messages";
import { encodeJpegInWorker } from "./client";

let workers: FakeWorker[];
let deps: WorkerJobDeps;

beforeEach(() => {
  vi.useFakeTimers();
  ({ deps, workers } = fakeWorkerDeps());
});
afterEach(() => vi.useRealTimers());

describe("encodeJpegInWorker", () => {
  it("transfers the pixels and settles on a JPEG file of the worker's bytes", async () => {
    const pixels = new ArrayBuffer(8);
    const encoded = encodeJpegInWorker(pixels, 2, 1, 0.8, undefined, deps);
    const [worker] = workers;
    expect(worker.posted).toEqual([{ width: 2, height: 1, pixels, quality: 0.8 }]);
    expect(worker.transferred).toEqual([[pixels]]);
    worker.emit("message", { data: { bytes: new Uint8Array([0xff, 0xd8, 0xff, 0xd9]).buffer } });
    const file = await encoded;
    expect([file.type, file.size]).toEqual(["image/jpeg", 4]);
    expect(worker.terminated).toBe(true);
  });

  it("fails with the worker's error, and times out after 90 s", async () => {
    const failed = encodeJpegInWorker(new ArrayBuffer(4), 1, 1, 0.8, undefined, deps);
    workers[0].emit("message", { data: { error: `Error: ${JPEG_WORKER_MESSAGES.noEncoder}` } });
    await expect(failed).rejects.toMatchObject({ name: "Error", message: JPEG_WORKER_MESSAGES.noEncoder });

    const slow = encodeJpegInWorker(new ArrayBuffer(4), 1, 1, 0.8, undefined, deps);
    const outcome = expect(slow).rejects.toThrow(JPEG_WORKER_MESSAGES.timedOut);
    await vi.advanceTimersByTimeAsync(90_000);
    await outcome;
    expect(workers[1].terminated).toBe(true);
  });
});
