import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CODEC_MESSAGES as M } from "../shared/messages";
import type { EncodeRequest, ImageCodecRequest } from "../shared/protocol";
import { fakeWorkerDeps, type FakeWorker } from "../../testing/fake-worker";
import { encodePixelsInWorker, runImageCodec, type CodecClientDeps } from "./client";

const request: ImageCodecRequest = { op: "decode", format: "webp", bytes: new ArrayBuffer(4) };
let workers: FakeWorker[];
let deps: CodecClientDeps;

beforeEach(() => {
  vi.useFakeTimers();
  ({ deps, workers } = fakeWorkerDeps());
});
afterEach(() => vi.useRealTimers());

describe("runImageCodec", () => {
  it("answers the first message and terminates the worker", async () => {
    const reply = runImageCodec(request, [], undefined, deps);
    const [worker] = workers;
    expect(worker.posted).toEqual([request]);
    worker.emit("message", { data: { width: 1, height: 1, pixels: new ArrayBuffer(4) } });
    worker.emit("message", { data: { error: "Error: late" } });
    worker.emit("error", { message: "later still" });
    await expect(reply).resolves.toMatchObject({ width: 1, height: 1 });
    expect(worker.terminated).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("fails with the reply's error text", async () => {
    const reply = runImageCodec(request, [], undefined, deps);
    workers[0].emit("message", { data: { error: `Error: ${M.encodeLimit}` } });
    const error = (await reply.catch((e: Error) => e)) as Error;
    // Its text form is the worker's text once ("Error: …"), not wrapped again.
    expect([error.name, error.message]).toEqual(["Error", M.encodeLimit]);
  });

  it("times out after 90 s and terminates the worker", async () => {
    const reply = runImageCodec(request, [], undefined, deps);
    const outcome = expect(reply).rejects.toThrow(M.timedOut);
    await vi.advanceTimersByTimeAsync(89_999);
    expect(workers[0].terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await outcome;
    expect(workers[0].terminated).toBe(true);
  });

  it("an abort before posting fails at once, posts nothing and leaves no worker", async () => {
    const controller = new AbortController();
    controller.abort();
    const error = await runImageCodec(request, [], controller.signal, deps).catch((e: Error) => e);
    expect([(error as Error).name, (error as Error).message]).toEqual(["AbortError", "Aborted"]);
    expect(workers[0].posted).toEqual([]);
    expect(workers[0].terminated).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("an abort after posting fails with Aborted and a later answer is ignored", async () => {
    const controller = new AbortController();
    const reply = runImageCodec(request, [], controller.signal, deps);
    controller.abort();
    workers[0].emit("message", { data: { bytes: new ArrayBuffer(1) } });
    await expect(reply).rejects.toMatchObject({ name: "AbortError", message: "Aborted" });
    expect(workers[0].terminated).toBe(true);
  });

  it("a worker error event fails with its message, or the worker sentence without one", async () => {
    const first = runImageCodec(request, [], undefined, deps);
    workers[0].emit("error", { message: "Uncaught SyntaxError" });
    await expect(first).rejects.toThrow("Uncaught SyntaxError");
    const second = runImageCodec(request, [], undefined, deps);
    workers[1].emit("error", { message: "" });
    await expect(second).rejects.toThrow(M.workerFailed);
  });

  it("starts one worker per request", async () => {
    const a = runImageCodec(request, [], undefined, deps);
    const b = runImageCodec(request, [], undefined, deps);
    expect(workers).toHaveLength(2);
    workers[1].emit("message", { data: { bytes: new ArrayBuffer(2) } });
    workers[0].emit("message", { data: { bytes: new ArrayBuffer(1) } });
    expect(((await a) as { bytes: ArrayBuffer }).bytes.byteLength).toBe(1);
    expect(((await b) as { bytes: ArrayBuffer }).bytes.byteLength).toBe(2);
  });
});

describe("encodePixelsInWorker", () => {
  const [width, height] = [160, 130];
  const posted = (worker: FakeWorker) => worker.posted[0] as EncodeRequest;
  /** Lets the encode start its workers. */
  const started = () => vi.advanceTimersByTimeAsync(0);
  const encodePicture = (format: "webp" | "avif") =>
    encodePixelsInWorker(new ArrayBuffer(width * height * 4), width, height, format, 75, false, undefined, deps);

  it.each(["webp", "avif"] as const)("%s: one worker takes the whole picture", async (format) => {
    const result = encodePicture(format);
    await started();
    expect(workers).toHaveLength(1);
    expect([posted(workers[0]!).format, posted(workers[0]!).pixels.byteLength]).toEqual([format, width * height * 4]);
    workers[0]!.emit("message", { data: { bytes: new ArrayBuffer(3) } });
    const blob = await result;
    expect([blob.type, blob.size]).toEqual([`image/${format}`, 3]);
  });

  const TRAP = "RuntimeError: Out of bounds memory access";
  it("an encode the engine trapped runs once more in a new worker with the handed-back pixels", async () => {
    const result = encodePicture("avif");
    await started();
    const first = posted(workers[0]!);
    workers[0]!.emit("message", { data: { error: TRAP, pixels: first.pixels } });
    await started();
    expect(workers[0]!.terminated).toBe(true);
    expect(workers).toHaveLength(2);
    // The same request again, with the very buffer the trapped worker handed back.
    expect(posted(workers[1]!)).toEqual(first);
    expect(posted(workers[1]!).pixels).toBe(first.pixels);
    workers[1]!.emit("message", { data: { bytes: new ArrayBuffer(5) } });
    expect((await result).size).toBe(5);
  });

  it("a second trap is the answer, with no third worker", async () => {
    const result = encodePicture("webp");
    await started();
    workers[0]!.emit("message", { data: { error: TRAP, pixels: posted(workers[0]!).pixels } });
    await started();
    workers[1]!.emit("message", { data: { error: TRAP, pixels: posted(workers[1]!).pixels } });
    await expect(result).rejects.toMatchObject({ name: "RuntimeError", message: "Out of bounds memory access" });
    expect(workers).toHaveLength(2);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
  });
});
