// The page side of the image-codec worker: one new module worker per request.
import {
  CODEC_LIMITS,
  type CodecFormat,
  type ImageCodecReply,
  type ImageCodecRequest,
} from "../shared/protocol";
import { CODEC_MESSAGES } from "../shared/messages";

/** The parts of a worker the client uses. */
export interface CodecWorker {
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
  addEventListener(type: "message", listener: (event: MessageEvent) => void): void;
  addEventListener(type: "error", listener: (event: ErrorEvent) => void): void;
}

export interface CodecClientDeps {
  createWorker(): CodecWorker;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export const browserCodecDeps: CodecClientDeps = {
  createWorker: () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }) as CodecWorker,
  setTimer: (callback, ms) => setTimeout(callback, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

function abortError(): Error {
  const error = new Error(CODEC_MESSAGES.aborted);
  error.name = "AbortError";
  return error;
}

/** Posts one request to a new worker and settles on its first answer, a time-out or an abort. */
export function runImageCodec(
  request: ImageCodecRequest,
  transfer: Transferable[],
  signal?: AbortSignal,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<ImageCodecReply> {
  return new Promise((resolve, reject) => {
    const worker = deps.createWorker();
    let settled = false;
    let timer: unknown;
    const onAbort = () => finish(() => reject(abortError()));
    function finish(outcome: () => void) {
      if (settled) return;
      settled = true;
      deps.clearTimer(timer);
      worker.terminate();
      signal?.removeEventListener("abort", onAbort);
      outcome();
    }

    timer = deps.setTimer(() => finish(() => reject(new Error(CODEC_MESSAGES.timedOut))), CODEC_LIMITS.timeoutMs);
    if (signal?.aborted) {
      onAbort();
      return;
    }
    signal?.addEventListener("abort", onAbort, { once: true });
    worker.addEventListener("message", (event: MessageEvent) => {
      const reply = event.data as ImageCodecReply;
      finish(() => ("error" in reply ? reject(new Error(reply.error)) : resolve(reply)));
    });
    worker.addEventListener("error", (event: ErrorEvent) => {
      finish(() => reject(new Error(event.message || CODEC_MESSAGES.workerFailed)));
    });
    worker.postMessage(request, transfer);
  });
}

type Surface = HTMLCanvasElement | OffscreenCanvas;
type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function context2d(canvas: Surface): Context2D {
  const context = canvas.getContext("2d", { willReadFrequently: true }) as Context2D | null;
  if (!context) throw new Error("Canvas 2D drawing is not available.");
  return context;
}

/** Encodes a canvas's RGBA pixels as WebP or AVIF in a worker. */
export async function encodeImageInWorker(
  canvas: Surface,
  format: CodecFormat,
  quality: number,
  lossless = false,
  signal?: AbortSignal,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<Blob> {
  const { width, height } = canvas;
  const pixels = context2d(canvas).getImageData(0, 0, width, height).data.buffer as ArrayBuffer;
  const reply = await runImageCodec({ op: "encode", format, width, height, pixels, quality, lossless }, [pixels], signal, deps);
  if (!("bytes" in reply)) throw new Error(CODEC_MESSAGES.encodeFailed);
  return new Blob([reply.bytes], { type: `image/${format}` });
}

/** Decodes a WebP or AVIF file in a worker into a new canvas of the decoded size. */
export async function decodeImageInWorker(
  file: Blob,
  format: CodecFormat,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<HTMLCanvasElement> {
  const bytes = await file.arrayBuffer();
  const reply = await runImageCodec({ op: "decode", format, bytes }, [bytes], undefined, deps);
  if (!("pixels" in reply)) throw new Error(CODEC_MESSAGES.decodeFailed);
  const canvas = document.createElement("canvas");
  canvas.width = reply.width;
  canvas.height = reply.height;
  context2d(canvas).putImageData(new ImageData(new Uint8ClampedArray(reply.pixels), reply.width, reply.height), 0, 0);
  return canvas;
}
