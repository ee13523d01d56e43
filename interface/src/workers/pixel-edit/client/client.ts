// The page side of the pixel-edit worker: one new module worker per edit.
import { failureFromText } from "../../failure-text";
import { runWorkerJob, timerDeps, type JobWorker, type WorkerJobDeps } from "../../job";
import { PIXEL_EDIT_MESSAGES } from "../shared/messages";
import { PIXEL_EDIT_LIMITS, type PixelEditKind, type PixelEditReply } from "../shared/protocol";

export type PixelEditClientDeps = WorkerJobDeps;

export const browserPixelEditDeps: PixelEditClientDeps = timerDeps(
  () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }) as JobWorker,
);

export interface PixelEditResult {
  pixels: Uint8ClampedArray<ArrayBuffer>;
  /** Pixels the cutout cleared; 0 for the lighting curve. */
  background: number;
}

/** Edits RGBA pixels in a worker; `pixels` is transferred and must not be used afterwards. */
export function editPixelsInWorker(
  kind: PixelEditKind,
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  onProgress?: (fraction: number) => void,
  signal?: AbortSignal,
  deps: PixelEditClientDeps = browserPixelEditDeps,
): Promise<PixelEditResult> {
  const buffer = pixels.buffer as ArrayBuffer;
  return runWorkerJob<PixelEditResult>(
    {
      request: { kind, width, height, pixels: buffer },
      transfer: [buffer],
      signal,
      timeoutMs: PIXEL_EDIT_LIMITS.timeoutMs,
      messages: PIXEL_EDIT_MESSAGES,
      onMessage(data) {
        const reply = data as PixelEditReply;
        if ("error" in reply) throw failureFromText(reply.error);
        if ("progress" in reply) {
          onProgress?.(reply.progress);
          return undefined;
        }
        return { result: { pixels: new Uint8ClampedArray(reply.pixels), background: reply.background } };
      },
    },
    deps,
  );
}
