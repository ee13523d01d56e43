// What the canvas JPEG worker does with one request: the pixels laid on an OffscreenCanvas and
// encoded by the engine's own JPEG encoder, the one a page canvas's toBlob uses.
import { codecFailureText } from "../../failure-text";
import { JPEG_WORKER_MESSAGES } from "../shared/messages";
import type { JpegEncodeReply, JpegEncodeRequest } from "../shared/protocol";

export interface HandledReply {
  reply: JpegEncodeReply;
  transfer: Transferable[];
}

/** The surface the pixels are encoded from; `OffscreenCanvas` in the worker. */
export type CreateSurface = (width: number, height: number) => OffscreenCanvas;

const JPEG = "image/jpeg";

async function encode({ width, height, pixels, quality }: JpegEncodeRequest, createSurface: CreateSurface) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1) {
    throw new Error(JPEG_WORKER_MESSAGES.badPixels);
  }
  if (pixels.byteLength !== width * height * 4) throw new Error(JPEG_WORKER_MESSAGES.badPixels);
  const surface = createSurface(width, height);
  try {
    const context = surface.getContext("2d");
    if (!context) throw new Error(JPEG_WORKER_MESSAGES.noEncoder);
    context.putImageData(new ImageData(new Uint8ClampedArray(pixels), width, height), 0, 0);
    const blob = await surface.convertToBlob({ type: JPEG, quality });
    if (blob.type !== JPEG) throw new Error(JPEG_WORKER_MESSAGES.noEncoder);
    return blob.arrayBuffer();
  } finally {
    surface.width = 0;
    surface.height = 0;
  }
}

/** Answers one request; every failure becomes an `error` reply with the failure's text form. */
export async function handleJpegEncode(request: JpegEncodeRequest, createSurface: CreateSurface): Promise<HandledReply> {
  try {
    const bytes = await encode(request, createSurface);
    return { reply: { bytes }, transfer: [bytes] };
  } catch (error) {
    return { reply: { error: codecFailureText(error) }, transfer: [] };
  }
}
