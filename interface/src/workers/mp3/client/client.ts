// The page side of the MP3 worker: one new module worker per job. The worker can be started
// ahead of its job, so that LAME loads while the page is still decoding the source; it is handed
// the page's compiled LAME module when there is one.
import { failureFromText } from "../../failure-text";
import { runWorkerJob, timerDeps, type JobWorker, type WorkerJobDeps } from "../../job";
import { MP3_WORKER_MESSAGES } from "../shared/messages";
import { MP3_WORKER, type Mp3EncodeRequest, type Mp3EncoderModule, type Mp3WorkerMessage } from "../shared/protocol";
import { lameModule } from "./encoder-module";

/** The job's deps, and where the compiled LAME module for a new worker comes from, if anywhere. */
export interface Mp3WorkerDeps extends WorkerJobDeps {
  encoderModule?: () => Promise<WebAssembly.Module>;
}

const browserMp3Deps: Mp3WorkerDeps = {
  ...timerDeps(() => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" })),
  encoderModule: lameModule,
};

/** A started MP3 worker that waits for its one job. */
export interface Mp3Worker {
  /** Encodes the request: the MP3 bytes, or a failure with the worker's text. Call once. */
  encode(request: Mp3EncodeRequest, onProgress: (fraction: number) => void, signal?: AbortSignal): Promise<ArrayBuffer>;
  /** Ends the worker when its job never came; nothing once `encode` was called. */
  discard(): void;
}

/**
 * The worker with its error events kept from the start: one that fails while it loads, before
 * the job listens, still fails the job instead of leaving it to the time-out.
 */
function keepingEarlyErrors(worker: JobWorker): JobWorker {
  const early: ErrorEvent[] = [];
  worker.addEventListener("error", (event) => early.push(event));
  return {
    postMessage: (message, transfer) => worker.postMessage(message, transfer),
    terminate: () => worker.terminate(),
    addEventListener(type: "message" | "error", listener: (event: never) => void) {
      worker.addEventListener(type as "message", listener as (event: MessageEvent) => void);
      if (type === "error") for (const event of early) (listener as (event: ErrorEvent) => void)(event);
    },
  };
}

/**
 * Starts the worker and posts it the compiled LAME module when the deps give one; without it, or
 * when it fails, the worker fetches and compiles LAME itself.
 */
export function startMp3Worker(deps: Mp3WorkerDeps = browserMp3Deps): Mp3Worker {
  const worker = keepingEarlyErrors(deps.createWorker());
  let claimed = false;
  deps.encoderModule?.().then(
    (module) => worker.postMessage({ module } satisfies Mp3EncoderModule, []),
    () => {},
  );
  return {
    encode(request, onProgress, signal) {
      claimed = true;
      return runWorkerJob<ArrayBuffer>(
        {
          request,
          transfer: [...request.channels],
          signal,
          timeoutMs: MP3_WORKER.timeoutMs,
          messages: MP3_WORKER_MESSAGES,
          onMessage(data) {
            const message = data as Mp3WorkerMessage;
            if ("error" in message) throw failureFromText(message.error);
            if ("bytes" in message) return { result: message.bytes };
            onProgress(message.progress);
            return undefined;
          },
        },
        { ...deps, createWorker: () => worker },
      );
    },
    discard() {
      if (claimed) return;
      claimed = true;
      worker.terminate();
    },
  };
}

/** Encodes the request in a new worker: the MP3 bytes, or a failure with the worker's text. */
export function runMp3Worker(
  request: Mp3EncodeRequest,
  onProgress: (fraction: number) => void,
  signal?: AbortSignal,
  deps: Mp3WorkerDeps = browserMp3Deps,
): Promise<ArrayBuffer> {
  return startMp3Worker(deps).encode(request, onProgress, signal);
}
