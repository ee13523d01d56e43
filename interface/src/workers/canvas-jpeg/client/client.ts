// The page side of the canvas JPEG worker: one new module worker per encode.
import { failureFromText } from "../../failure-text";
import { runWorkerJob, timerDeps, type JobWorker, type WorkerJobDeps } from "../../job";
import { JPEG_WORKER_MESSAGES } from "../shared/messages";
import { JPEG_WORKER_LIMITS, type JpegEncodeReply } from "../shared/protocol";

export type JpegWorkerDeps = WorkerJobDeps;

export const browserJpegWorkerDeps: JpegWorkerDeps = timerDeps(
  () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }) as JobWorker,
);

/**
 * Encodes opaque RGBA pixels as JPEG with the engine's canvas encoder in a worker, at the
 * engine's quality (0 to 1); the buffer is transferred (unusable afterwards).
 */
export function encodeJpegInWorker(
  pixels: ArrayBuffer,
  width: number,
  height: number,
  quality: number,
  signal?: AbortSignal,
  deps: JpegWorkerDeps = browserJpegWorkerDeps,
): Promise<Blob> {
  return runWorkerJob<Blob>(
    {
      request: { width, height, pixels, quality },
      transfer: [pixels],
      signal,
      timeoutMs: JPEG_WORKER_LIMITS.timeoutMs,
      messages: JPEG_WORKER_MESSAGES,
      onMessage(data) {
        const reply = data as JpegEncodeReply;
        if ("error" in reply) throw failureFromText(reply.error);
        return { result: new Blob([reply.bytes], { type: "image/jpeg" }) };
      },
    },
    deps,
  );
}
