import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { CODEC_MESSAGES as M } from "../shared/messages";
import type { EncodeRequest, ImageCodecRequest } from "../shared/protocol";
import { bandedPicture, nodeAvifDecoder, nodeAvifEncoder } from "../testing/node-codecs";
import type { NodeAvifDecoder, NodeAvifEncoder } from "../testing/node-codecs";
import { avifOptions } from "../worker/options";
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
  const [width, height] = [1600, 1300];
  let encoder: NodeAvifEncoder;
  let decoder: NodeAvifDecoder;
  beforeAll(async () => {
    [encoder, decoder] = await Promise.all([nodeAvifEncoder(), nodeAvifDecoder()]);
  });
  // An empty module stands for the compiled encoder that the strips share.
  const shared = new WebAssembly.Module(Uint8Array.from([0, 97, 115, 109, 1, 0, 0, 0]));
  const withCores = (cores: number, compile = async () => shared) => ({
    ...deps,
    cores: () => cores,
    compileAvifEncoder: compile,
  });
  const posted = (worker: FakeWorker) => worker.posted[0] as EncodeRequest;
  /** Lets the encode start its workers. */
  const started = () => vi.advanceTimersByTimeAsync(0);
  const encodeBands = (
    format: "webp" | "avif",
    options: { alpha?: number; cores?: number; signal?: AbortSignal } = {},
  ) =>
    encodePixelsInWorker(
      bandedPicture(width, height, options.alpha).buffer as ArrayBuffer,
      width,
      height,
      format,
      75,
      false,
      options.signal,
      withCores(options.cores ?? 8),
    );

  it("encodes an opaque AVIF as strips in workers at once, sharing one compiled encoder, into one picture", async () => {
    const result = encodeBands("avif");
    await started();
    expect(workers.map((worker) => [posted(worker).width, posted(worker).height, posted(worker).module])).toEqual([
      [1600, 704, shared],
      [1600, 704, shared],
    ]);
    for (const worker of workers) {
      const { pixels, width, height, quality } = posted(worker);
      const bytes = encoder.encode(new Uint8Array(pixels), width, height, avifOptions(quality)).slice().buffer;
      worker.emit("message", { data: { bytes } });
    }
    const blob = await result;
    expect(blob.type).toBe("image/avif");
    const decoded = decoder.decode(await blob.arrayBuffer(), 8);
    expect([decoded.width, decoded.height]).toEqual([width, height]);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
  });

  it.each([
    ["WebP", "webp", 255, 8],
    ["a picture with transparency", "avif", 254, 8],
    ["one processor", "avif", 255, 1],
  ] as const)("%s takes one worker with the whole picture", async (_, format, alpha, cores) => {
    const result = encodeBands(format, { alpha, cores });
    await started();
    expect(workers).toHaveLength(1);
    expect([posted(workers[0]!).height, posted(workers[0]!).pixels.byteLength]).toEqual([height, width * height * 4]);
    expect(posted(workers[0]!).module).toBeUndefined();
    workers[0]!.emit("message", { data: { bytes: new ArrayBuffer(3) } });
    expect((await result).size).toBe(3);
  });

  it("a buffer of another size goes whole to one worker, which refuses it", async () => {
    const pixels = new ArrayBuffer(0);
    const result = encodePixelsInWorker(pixels, width, height, "avif", 75, false, undefined, withCores(8));
    await started();
    expect(workers).toHaveLength(1);
    workers[0]!.emit("message", { data: { error: `Error: ${M.encodeFailed}` } });
    await expect(result).rejects.toThrow(M.encodeFailed);
  });

  it("fails with the first strip's failure and ends the other strips' workers", async () => {
    const result = encodeBands("avif");
    await started();
    workers[1]!.emit("message", { data: { error: `Error: ${M.encodeFailed}` } });
    await expect(result).rejects.toMatchObject({ name: "Error", message: M.encodeFailed });
    expect(workers.map((worker) => worker.terminated)).toEqual([true, true]);
  });

  const TRAP = "RuntimeError: Out of bounds memory access";
  it.each([
    ["a whole picture", 1],
    ["one of two strips", 2],
  ] as const)(
    "%s: an encode the engine trapped runs once more in a new worker with the handed-back pixels",
    async (_, count) => {
      // One processor keeps the picture whole.
      const result = encodeBands("avif", { cores: count });
      await started();
      expect(workers).toHaveLength(count);
      const first = posted(workers[0]!);
      workers[0]!.emit("message", { data: { error: TRAP, pixels: first.pixels } });
      await started();
      expect(workers[0]!.terminated).toBe(true);
      expect(workers).toHaveLength(count + 1);
      // The same request again, with the very buffer the trapped worker handed back.
      expect(posted(workers[count]!)).toEqual(first);
      expect(posted(workers[count]!).pixels).toBe(first.pixels);
      for (const worker of workers.slice(1)) {
        const { pixels, width, height, quality } = posted(worker);
        const bytes = encoder.encode(new Uint8Array(pixels), width, height, avifOptions(quality)).slice().buffer;
        worker.emit("message", { data: { bytes } });
      }
      const decoded = decoder.decode(await (await result).arrayBuffer(), 8);
      expect([decoded.width, decoded.height]).toEqual([width, height]);
    },
  );

  it("a second trap is the answer, with no third worker", async () => {
    const result = encodeBands("webp");
    await started();
    workers[0]!.emit("message", { data: { error: TRAP, pixels: posted(workers[0]!).pixels } });
    await started();
    workers[1]!.emit("message", { data: { error: TRAP, pixels: posted(workers[1]!).pixels } });
    await expect(result).rejects.toMatchObject({ name: "RuntimeError", message: "Out of bounds memory access" });
    expect(workers).toHaveLength(2);
    expect(workers.every((worker) => worker.terminated)).toBe(true);
  });

  it("an encoder that cannot load fails with its sentence before any worker starts", async () => {
    const failing = async () => Promise.reject(new Error(M.couldNotLoad));
    const pixels = bandedPicture(width, height).buffer as ArrayBuffer;
    const result = encodePixelsInWorker(pixels, width, height, "avif", 75, false, undefined, withCores(8, failing));
    await expect(result).rejects.toThrow(M.couldNotLoad);
    expect(workers).toHaveLength(0);
  });

  it("an abort ends every strip's worker with Aborted", async () => {
    const controller = new AbortController();
    const result = encodeBands("avif", { signal: controller.signal });
    await started();
    controller.abort();
    await expect(result).rejects.toMatchObject({ name: "AbortError", message: "Aborted" });
    expect(workers.map((worker) => worker.terminated)).toEqual([true, true]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
