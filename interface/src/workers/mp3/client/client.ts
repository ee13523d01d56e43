// The page side of the MP3 worker: one new module worker per job.
import { failureFromText } from "../../failure-text";
import { runWorkerJob, timerDeps, type WorkerJobDeps } from "../../job";
import { MP3_WORKER_MESSAGES } from "../shared/messages";
import { MP3_WORKER, type Mp3EncodeRequest, type Mp3WorkerMessage } from "../shared/protocol";

const browserMp3Deps: WorkerJobDeps = timerDeps(
  () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }),
);

/** Encodes the request in a new worker: the MP3 bytes, or a failure with the worker's text. */
export function runMp3Worker(
  request: Mp3EncodeRequest,
  onProgress: (fraction: number) => void,
  signal?: AbortSignal,
  deps: WorkerJobDeps = browserMp3Deps,
): Promise<ArrayBuffer> {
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
    deps,
  );
}
