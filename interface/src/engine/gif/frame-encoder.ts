// Where GIF frames are quantised and compressed. The palette is fixed, so frames do not depend on
// each other: a pool of workers takes them in turn while the page decodes and draws the next
// ones. WebKitGTK has no SharedArrayBuffer, so every frame's pixels move to its worker.
import { encodeFrameJob, type GifFrameJob } from "./frame-job";
import type { FrameReply, FrameRequest } from "./frame-worker";
import { GIF_MESSAGES } from "./messages";

export interface FrameEncoder {
  /** Frames in flight that the road may keep before it waits for the oldest. */
  readonly depth: number;
  /** The frame's bytes; the job's pixels are handed over. */
  encode(job: GifFrameJob): Promise<Uint8Array>;
  close(): void;
}

/** Encodes in the page, one frame at a time. */
export function inPageFrameEncoder(): FrameEncoder {
  return { depth: 1, encode: async (job) => encodeFrameJob(job), close: () => undefined };
}

/** The parts of a worker the pool uses. */
export interface FrameWorker {
  postMessage(message: FrameRequest, transfer: Transferable[]): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent<FrameReply>) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export const createFrameWorker = (): FrameWorker =>
  new Worker(new URL("./frame-worker.ts", import.meta.url), { type: "module" }) as FrameWorker;

/** Encodes in `count` workers, each frame to the least busy one. */
export function workerFrameEncoder(count: number, create: () => FrameWorker = createFrameWorker): FrameEncoder {
  type Waiting = { resolve(bytes: Uint8Array): void; reject(error: Error): void };
  const workers = Array.from({ length: count }, () => ({ worker: create(), waiting: new Map<number, Waiting>() }));
  let next = 0;
  const failAll = (entry: (typeof workers)[number], message: string) => {
    for (const waiting of entry.waiting.values()) waiting.reject(new Error(message));
    entry.waiting.clear();
  };
  for (const entry of workers) {
    entry.worker.addEventListener("message", ({ data }) => {
      const waiting = entry.waiting.get(data.id);
      if (!waiting) return;
      entry.waiting.delete(data.id);
      if ("error" in data) waiting.reject(new Error(data.error));
      else waiting.resolve(data.bytes);
    });
    entry.worker.addEventListener("error", (event) => failAll(entry, event.message || GIF_MESSAGES.workerFailed));
  }
  return {
    depth: count * 2,
    encode(job) {
      const entry = workers.reduce((best, candidate) =>
        candidate.waiting.size < best.waiting.size ? candidate : best,
      );
      const id = next++;
      return new Promise((resolve, reject) => {
        entry.waiting.set(id, { resolve, reject });
        entry.worker.postMessage({ id, job }, [job.rgba.buffer]);
      });
    },
    close() {
      for (const entry of workers) {
        entry.worker.terminate();
        failAll(entry, GIF_MESSAGES.workerFailed);
      }
    },
  };
}

/** Workers for the road: as many as the machine has cores to spare, at most 6. */
export function defaultFrameEncoder(): FrameEncoder {
  if (typeof Worker === "undefined") return inPageFrameEncoder();
  const cores = typeof navigator !== "undefined" ? navigator.hardwareConcurrency || 2 : 2;
  return workerFrameEncoder(Math.max(1, Math.min(6, cores - 1)));
}
