import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorkerJobDeps } from "../../job";
import { fakeWorkerDeps, type FakeWorker } from "../../testing/fake-worker";
import { MP3_WORKER_MESSAGES as M } from "../shared/messages";
import type { Mp3EncodeRequest } from "../shared/protocol";
import { runMp3Worker, startMp3Worker } from "./client";

let workers: FakeWorker[];
let deps: WorkerJobDeps;

const request = (): Mp3EncodeRequest => ({
  rate: 44_100,
  bitrate: 128,
  channels: [new ArrayBuffer(8), new ArrayBuffer(8)],
});

beforeEach(() => {
  vi.useFakeTimers();
  ({ deps, workers } = fakeWorkerDeps());
});
afterEach(() => vi.useRealTimers());

describe("runMp3Worker", () => {
  it("passes progress on until the bytes end the job, and transfers the channel buffers", async () => {
    const progress: number[] = [];
    const job = request();
    const bytes = runMp3Worker(job, (p) => progress.push(p), undefined, deps);
    const [worker] = workers;
    expect(worker!.posted).toEqual([job]);
    expect(worker!.transferred[0]).toEqual(job.channels);
    worker!.emit("message", { data: { progress: 0.5 } });
    worker!.emit("message", { data: { progress: 1 } });
    expect(worker!.terminated).toBe(false);
    worker!.emit("message", { data: { bytes: new ArrayBuffer(3) } });
    worker!.emit("message", { data: { progress: 0.7 } });
    expect((await bytes).byteLength).toBe(3);
    expect(progress).toEqual([0.5, 1]);
    expect(worker!.terminated).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  // The third column is the failure's text form as the workspace shows it: the worker's own
  // text once, never wrapped into a second "Error: ".
  const failures: Array<[string, (worker: FakeWorker) => void, string]> = [
    [
      "an error message fails with the worker's text",
      (w) => w.emit("message", { data: { error: "Error: Invalid constant bitrate 144" } }),
      "Error: Invalid constant bitrate 144",
    ],
    [
      "an error message keeps the kind the worker named",
      (w) => w.emit("message", { data: { error: "RangeError: offset is out of bounds" } }),
      "RangeError: offset is out of bounds",
    ],
    [
      "an error event fails with its message",
      (w) => w.emit("error", { message: "Uncaught SyntaxError" }),
      "Error: Uncaught SyntaxError",
    ],
    [
      "an error event without a message fails with the worker sentence",
      (w) => w.emit("error", { message: "" }),
      `Error: ${M.workerFailed}`,
    ],
  ];
  it.each(failures)("%s", async (_name, act, text) => {
    const bytes = runMp3Worker(request(), () => {}, undefined, deps);
    act(workers[0]!);
    const failure = await bytes.then(
      () => undefined,
      (error: Error) => `${error.name}: ${error.message}`,
    );
    expect(failure).toBe(text);
    expect(workers[0]!.terminated).toBe(true);
  });

  it("a worker that never answers is terminated after 90 s", async () => {
    const bytes = runMp3Worker(request(), () => {}, undefined, deps);
    const outcome = expect(bytes).rejects.toThrow(M.timedOut);
    workers[0]!.emit("message", { data: { progress: 0.1 } });
    await vi.advanceTimersByTimeAsync(89_999);
    expect(workers[0]!.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await outcome;
    expect(workers[0]!.terminated).toBe(true);
  });

  it("an abort before the start posts nothing; one after it ends the job", async () => {
    const early = new AbortController();
    early.abort();
    await expect(runMp3Worker(request(), () => {}, early.signal, deps)).rejects.toMatchObject({
      name: "AbortError",
      message: M.aborted,
    });
    expect(workers[0]!.posted).toEqual([]);
    expect(workers[0]!.terminated).toBe(true);

    const late = new AbortController();
    const bytes = runMp3Worker(request(), () => {}, late.signal, deps);
    late.abort();
    workers[1]!.emit("message", { data: { bytes: new ArrayBuffer(1) } });
    await expect(bytes).rejects.toMatchObject({ name: "AbortError", message: M.aborted });
    expect(workers[1]!.terminated).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("startMp3Worker", () => {
  it("a worker that fails while it loads, before its job is posted, fails the job at once", async () => {
    const started = startMp3Worker(deps);
    workers[0]!.emit("error", { message: "Uncaught SyntaxError" });
    await expect(started.encode(request(), () => {})).rejects.toThrow("Uncaught SyntaxError");
    expect(workers[0]!.terminated).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("posts the page's compiled encoder before the request, and only the request when there is none", async () => {
    const module = {} as WebAssembly.Module;
    const given = startMp3Worker({ ...deps, encoderModule: async () => module });
    await Promise.resolve();
    const job = request();
    void given.encode(job, () => {});
    expect(workers[0]!.posted).toEqual([{ module }, job]);

    const failing = startMp3Worker({ ...deps, encoderModule: async () => Promise.reject(new Error("offline")) });
    await Promise.resolve();
    void failing.encode(job, () => {});
    expect(workers[1]!.posted).toEqual([job]);
  });

  it("discard ends a worker whose job never came, and leaves a running job alone", async () => {
    const unused = startMp3Worker(deps);
    unused.discard();
    expect(workers[0]!.terminated).toBe(true);
    expect(workers[0]!.posted).toEqual([]);

    const used = startMp3Worker(deps);
    const bytes = used.encode(request(), () => {});
    used.discard();
    expect(workers[1]!.terminated).toBe(false);
    workers[1]!.emit("message", { data: { bytes: new ArrayBuffer(2) } });
    expect((await bytes).byteLength).toBe(2);
  });
});
