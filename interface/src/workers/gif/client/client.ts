// The page side of a GIF worker: one worker per opened GIF, living as long as its player.
import type { GifFacts } from "../shared/composer";
import type { GifReply, GifRequest } from "../shared/protocol";

/** The parts of a worker the client uses. */
export interface GifWorkerLike {
  postMessage(message: GifRequest, transfer: Transferable[]): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent<GifReply>) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export interface GifClientDeps {
  createWorker(): GifWorkerLike;
}

export const browserGifDeps: GifClientDeps = {
  createWorker: () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }) as GifWorkerLike,
};

interface Waiting {
  resolve(pixels: Uint8ClampedArray<ArrayBuffer>): void;
  reject(error: Error): void;
}

/**
 * The conversation with one GIF worker. It holds no reference to the player that uses it, so
 * a player nobody holds can be collected and its worker ended.
 */
export class GifWorkerChannel {
  private readonly waiting = new Map<number, Waiting>();
  private nextId = 1;
  private closed = false;

  private constructor(
    private readonly worker: GifWorkerLike,
    private readonly superseded: () => Error,
  ) {}

  /** Starts a worker over the file's bytes; resolves with the GIF's facts or fails with the worker's sentence. */
  static open(
    bytes: ArrayBuffer,
    exactTiming: boolean,
    superseded: () => Error,
    deps: GifClientDeps,
  ): Promise<{ channel: GifWorkerChannel; facts: GifFacts }> {
    return new Promise((resolve, reject) => {
      const worker = deps.createWorker();
      const channel = new GifWorkerChannel(worker, superseded);
      let opened = false;
      worker.addEventListener("message", (event) => {
        const reply = event.data;
        if (!opened) {
          opened = true;
          if (reply.op === "opened") resolve({ channel, facts: reply.facts });
          else {
            channel.close();
            reject(new Error(reply.op === "failed" ? reply.message : "The GIF could not be opened."));
          }
          return;
        }
        channel.answer(reply);
      });
      worker.addEventListener("error", (event) => {
        const error = new Error(event.message || "The GIF worker stopped.");
        if (!opened) {
          opened = true;
          channel.close();
          reject(error);
        } else {
          channel.fail(error);
        }
      });
      worker.postMessage({ op: "open", bytes, exactTiming }, [bytes]);
    });
  }

  /**
   * The composed frame `index` (RGBA) for a lane (one per canvas); a later request of the same
   * lane makes an earlier one still waiting fail as superseded.
   */
  frame(index: number, lane: number): Promise<Uint8ClampedArray<ArrayBuffer>> {
    if (this.closed) return Promise.reject(this.superseded());
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ op: "draw", id, index, lane }, []);
    });
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.worker.terminate();
    this.fail(this.superseded());
  }

  private answer(reply: GifReply): void {
    if (!("id" in reply) || reply.id === undefined) return;
    const waiting = this.waiting.get(reply.id);
    if (!waiting) return;
    this.waiting.delete(reply.id);
    if (reply.op === "frame") waiting.resolve(new Uint8ClampedArray(reply.pixels));
    else if (reply.op === "superseded") waiting.reject(this.superseded());
    else if (reply.op === "failed") waiting.reject(new Error(reply.message));
  }

  private fail(error: Error): void {
    for (const waiting of this.waiting.values()) waiting.reject(error);
    this.waiting.clear();
  }
}
