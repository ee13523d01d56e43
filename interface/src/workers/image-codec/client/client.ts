// The page side of the image-codec worker: one new module worker per request.
import {
  CODEC_LIMITS,
  type CodecFormat,
  type EncodeRequest,
  type ImageCodecReply,
  type ImageCodecRequest,
  type TrappedEncodeReply,
} from "../shared/protocol";
import { CODEC_MESSAGES } from "../shared/messages";
import { failureFromText } from "../../failure-text";
import { runWorkerJob, timerDeps, type JobWorker, type WorkerJobDeps } from "../../job";

export type CodecWorker = JobWorker;
export type CodecClientDeps = WorkerJobDeps;

export const browserCodecDeps: CodecClientDeps = timerDeps(
  () => new Worker(new URL("../worker/worker.ts", import.meta.url), { type: "module" }) as CodecWorker,
);

const isTrappedEncode = (reply: ImageCodecReply): reply is TrappedEncodeReply => "error" in reply && "pixels" in reply;

/**
 * Posts one request to a new worker and settles on its first answer, a time-out or an abort; an
 * error answer fails, except a trapped encode's, which hands its pixels back.
 */
export function runImageCodec(
  request: ImageCodecRequest,
  transfer: Transferable[],
  signal?: AbortSignal,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<ImageCodecReply> {
  return runWorkerJob<ImageCodecReply>(
    {
      request,
      transfer,
      signal,
      timeoutMs: CODEC_LIMITS.timeoutMs,
      messages: CODEC_MESSAGES,
      onMessage(data) {
        const reply = data as ImageCodecReply;
        if ("error" in reply && !isTrappedEncode(reply)) throw failureFromText(reply.error);
        return { result: reply };
      },
    },
    deps,
  );
}

/**
 * One encode in a new worker; an encode the engine broke off with a memory trap runs once more
 * in another new worker with the pixels handed back, and a second trap is the answer.
 */
async function encodeInWorker(request: EncodeRequest, signal: AbortSignal | undefined, deps: CodecClientDeps) {
  let reply = await runImageCodec(request, [request.pixels], signal, deps);
  if (isTrappedEncode(reply)) {
    reply = await runImageCodec({ ...request, pixels: reply.pixels }, [reply.pixels], signal, deps);
    if (isTrappedEncode(reply)) throw failureFromText(reply.error);
  }
  if (!("bytes" in reply)) throw new Error(CODEC_MESSAGES.encodeFailed);
  return reply.bytes;
}

type Surface = HTMLCanvasElement | OffscreenCanvas;
type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function context2d(canvas: Surface): Context2D {
  const context = canvas.getContext("2d", { willReadFrequently: true }) as Context2D | null;
  if (!context) throw new Error("Canvas 2D drawing is not available.");
  return context;
}

/** Encodes a canvas's RGBA pixels as WebP or AVIF in a worker. */
export function encodeImageInWorker(
  canvas: Surface,
  format: CodecFormat,
  quality: number,
  lossless = false,
  signal?: AbortSignal,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<Blob> {
  const { width, height } = canvas;
  const pixels = context2d(canvas).getImageData(0, 0, width, height).data.buffer as ArrayBuffer;
  return encodePixelsInWorker(pixels, width, height, format, quality, lossless, signal, deps);
}

/**
 * Encodes RGBA pixels as WebP or AVIF in a worker; the buffer is transferred (unusable afterwards).
 *
 * One picture is one encode in one worker. Split into four strips encoded at once and joined
 * as an AVIF image grid, a 12 MP picture took about half the time (still above twice avifenc's),
 * but ffmpeg before version 7 cannot read grids, and WebKitGTK 2.50 makes encoders that run at
 * once in several workers write another file for the same pixels more often: with two 12 MP
 * pictures at once about one encode in twelve came out 16–18 % smaller. A single encode now and
 * then does too (2 in 117, 17–18 % smaller, 0.3 dB lower PSNR against the source, a whole
 * valid picture): libaom is deterministic, so that is the engine's WebAssembly, not the input.
 */
export async function encodePixelsInWorker(
  pixels: ArrayBuffer,
  width: number,
  height: number,
  format: CodecFormat,
  quality: number,
  lossless = false,
  signal?: AbortSignal,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<Blob> {
  const bytes = await encodeInWorker({ op: "encode", format, width, height, pixels, quality, lossless }, signal, deps);
  return new Blob([bytes], { type: `image/${format}` });
}

/** Decodes a WebP or AVIF file in a worker into a new canvas of the decoded size. */
export async function decodeImageInWorker(
  file: Blob,
  format: CodecFormat,
  deps: CodecClientDeps = browserCodecDeps,
): Promise<HTMLCanvasElement> {
  const bytes = await file.arrayBuffer();
  const reply = await runImageCodec({ op: "decode", format, bytes }, [bytes], undefined, deps);
  if (!("width" in reply)) throw new Error(CODEC_MESSAGES.decodeFailed);
  const canvas = document.createElement("canvas");
  canvas.width = reply.width;
  canvas.height = reply.height;
  context2d(canvas).putImageData(new ImageData(new Uint8ClampedArray(reply.pixels), reply.width, reply.height), 0, 0);
  return canvas;
}
