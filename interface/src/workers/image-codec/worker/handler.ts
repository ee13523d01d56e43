// What the image-codec worker does with one request, over injectable codec loaders.
import {
  CODEC_LIMITS,
  codecFailureText,
  type DecodeRequest,
  type EncodeRequest,
  type ImageCodecReply,
  type ImageCodecRequest,
} from "../shared/protocol";
import { CODEC_MESSAGES } from "../shared/messages";
import { readDeclaredSize } from "../shared/header-size";
import { avifOptions, webpOptions } from "./options";

export interface DecodedPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray | Uint8Array;
}

export interface CodecModules {
  webpEncoder(): Promise<{
    encode(data: Uint8Array, width: number, height: number, options: object): Uint8Array | null;
  }>;
  avifEncoder(): Promise<{
    encode(data: Uint8Array, width: number, height: number, options: object): Uint8Array | null;
  }>;
  webpDecoder(): Promise<{ decode(data: ArrayBuffer): DecodedPixels | null }>;
  avifDecoder(): Promise<{ decode(data: ArrayBuffer, bitDepth: 8): DecodedPixels | null }>;
}

export interface HandledReply {
  reply: ImageCodecReply;
  transfer: Transferable[];
}

function ownBuffer(view: Uint8Array | Uint8ClampedArray): ArrayBuffer {
  if (view.byteOffset === 0 && view.byteLength === view.buffer.byteLength && view.buffer instanceof ArrayBuffer) {
    return view.buffer;
  }
  return view.slice().buffer as ArrayBuffer;
}

/**
 * WebKitGTK 2.50's JavaScriptCore now and then stops a WebAssembly encoder running beside others
 * in workers with "RuntimeError: Out of bounds memory access", though its pixels are whole: 12 MP
 * WebP, seven encoders at once, 17 of 1,540 encodes, with fast or bounds-checked memory, with or
 * without the optimising tier. The same encode in a new worker succeeded every time.
 */
function isMemoryTrap(error: unknown): boolean {
  return error instanceof WebAssembly.RuntimeError && error.message.startsWith("Out of bounds memory access");
}

async function encode(request: EncodeRequest, modules: CodecModules): Promise<HandledReply> {
  if (request.width * request.height > CODEC_LIMITS.maxEncodePixels) throw new Error(CODEC_MESSAGES.encodeLimit);
  // The encoders read width × height × 4 bytes whatever they are given. A shorter buffer (one
  // already transferred elsewhere reads as empty) is read past its end: beyond the module's
  // memory that fails with "RuntimeError: Out of bounds memory access", inside it the encoder
  // encodes whatever lies there. A longer one is not the picture described either.
  if (request.pixels.byteLength !== request.width * request.height * 4) throw new Error(CODEC_MESSAGES.encodeFailed);
  const pixels = new Uint8Array(request.pixels);
  const encoder =
    request.format === "webp"
      ? { module: await modules.webpEncoder(), options: webpOptions(request.quality, request.lossless) }
      : { module: await modules.avifEncoder(), options: avifOptions(request.quality) };
  let result: Uint8Array | null;
  try {
    result = encoder.module.encode(pixels, request.width, request.height, encoder.options);
  } catch (error) {
    // The encoder copies the pixels into its own memory, so they are still whole here.
    if (isMemoryTrap(error))
      return { reply: { error: codecFailureText(error), pixels: request.pixels }, transfer: [request.pixels] };
    throw error;
  }
  if (!result) throw new Error(CODEC_MESSAGES.encodeFailed);
  const bytes = ownBuffer(result);
  return { reply: { bytes }, transfer: [bytes] };
}

async function decode(request: DecodeRequest, modules: CodecModules): Promise<HandledReply> {
  // Refuse a file that declares too many pixels before decoding it.
  const declared = await readDeclaredSize(new Blob([request.bytes]));
  if (declared && declared.width * declared.height > CODEC_LIMITS.maxDecodePixels)
    throw new Error(CODEC_MESSAGES.decodeFailed);
  const result =
    request.format === "webp"
      ? (await modules.webpDecoder()).decode(request.bytes)
      : (await modules.avifDecoder()).decode(request.bytes, 8);
  if (!result || result.width * result.height > CODEC_LIMITS.maxDecodePixels)
    throw new Error(CODEC_MESSAGES.decodeFailed);
  const pixels = ownBuffer(result.data);
  return { reply: { width: result.width, height: result.height, pixels }, transfer: [pixels] };
}

/** Answers one request; every failure becomes an `error` reply with the failure's text form. */
export async function handleImageCodecRequest(
  request: ImageCodecRequest,
  modules: CodecModules,
): Promise<HandledReply> {
  try {
    return request.op === "encode" ? await encode(request, modules) : await decode(request, modules);
  } catch (error) {
    return { reply: { error: codecFailureText(error) }, transfer: [] };
  }
}
