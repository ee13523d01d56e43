import { describe, expect, it, vi } from "vitest";
import { vp8x } from "../shared/test-bytes";
import { CODEC_MESSAGES as M } from "../shared/messages";
import type { EncodeRequest } from "../shared/protocol";
import { handleImageCodecRequest, type CodecModules } from "./handler";
import { codecModules } from "./modules";
import { WEBP_OPTIONS } from "./options";

function fakeModules(result: Uint8Array | null = Uint8Array.from([1, 2, 3])) {
  const encode = vi.fn((..._args: unknown[]) => result);
  const decode = vi.fn(() => ({ width: 2, height: 1, data: new Uint8ClampedArray(8) }));
  const modules: CodecModules = {
    webpEncoder: vi.fn(async () => ({ encode })),
    avifEncoder: vi.fn(async () => ({ encode })),
    webpDecoder: vi.fn(async () => ({ decode })),
    avifDecoder: vi.fn(async () => ({ decode })),
  };
  return { modules, encode, decode };
}

const encodeRequest = (width: number, height: number, extra: Partial<EncodeRequest> = {}): EncodeRequest => ({
  op: "encode",
  format: "webp",
  width,
  height,
  // Pictures above the encode limit are refused before their pixels are looked at.
  pixels: new ArrayBuffer(width * height <= 16_000_000 ? width * height * 4 : 0),
  quality: 80,
  lossless: false,
  ...extra,
});

describe("image-codec worker handler", () => {
  it("encodes 4,000 × 4,000 and refuses 4,001 × 4,000 before loading the encoder", async () => {
    const { modules } = fakeModules();
    expect((await handleImageCodecRequest(encodeRequest(4_000, 4_000), modules)).reply).toHaveProperty("bytes");
    expect(modules.webpEncoder).toHaveBeenCalledTimes(1);
    const refused = await handleImageCodecRequest(encodeRequest(4_001, 4_000), modules);
    expect(refused.reply).toEqual({ error: `Error: ${M.encodeLimit}` });
    expect(modules.webpEncoder).toHaveBeenCalledTimes(1);
  });

  it("passes the WebP defaults with quality, lossless and exact mode; anything else is AVIF", async () => {
    const { modules, encode } = fakeModules();
    await handleImageCodecRequest(encodeRequest(1, 1, { quality: 1, lossless: true }), modules);
    expect(encode.mock.calls[0][3]).toEqual({ ...WEBP_OPTIONS, quality: 1, lossless: 1, exact: 1 });
    await handleImageCodecRequest(encodeRequest(1, 1, { format: "heic" as "avif", quality: 60 }), modules);
    expect(modules.avifEncoder).toHaveBeenCalledTimes(1);
    expect(encode.mock.calls[1][3]).toMatchObject({
      quality: 60,
      qualityAlpha: 100,
      speed: 8,
      subsample: 1,
      bitDepth: 8,
      lossless: false,
    });
  });

  it.each([
    ["a buffer shorter than", 3],
    ["a buffer longer than", 5],
    ["an empty buffer (as one already transferred reads) instead of", 0],
  ])("refuses %s width × height × 4 bytes before loading the encoder", async (_, bytesPerPixel) => {
    const { modules, encode } = fakeModules();
    const request = encodeRequest(40, 30, { format: "avif", pixels: new ArrayBuffer(40 * 30 * bytesPerPixel) });
    expect((await handleImageCodecRequest(request, modules)).reply).toEqual({ error: `Error: ${M.encodeFailed}` });
    expect(modules.avifEncoder).not.toHaveBeenCalled();
    expect(encode).not.toHaveBeenCalled();
  });

  it.each([
    ["a memory trap hands the pixels back for another worker", "Out of bounds memory access", true],
    ["another engine trap is a plain failure", "Unreachable code should not be executed", false],
  ])("%s", async (_, message, handedBack) => {
    const { modules, encode } = fakeModules();
    encode.mockImplementation(() => {
      throw new WebAssembly.RuntimeError(message);
    });
    const request = encodeRequest(2, 1);
    const { reply, transfer } = await handleImageCodecRequest(request, modules);
    expect(reply).toEqual(
      handedBack
        ? { error: `RuntimeError: ${message}`, pixels: request.pixels }
        : { error: `RuntimeError: ${message}` },
    );
    expect(transfer).toEqual(handedBack ? [request.pixels] : []);
  });

  it("answers a missing encode result with the encoding sentence", async () => {
    const { modules } = fakeModules(null);
    expect((await handleImageCodecRequest(encodeRequest(1, 1), modules)).reply).toEqual({
      error: `Error: ${M.encodeFailed}`,
    });
  });

  it("refuses a decoded image above 24 megapixels", async () => {
    const { modules, decode } = fakeModules();
    decode.mockReturnValue({ width: 6_000, height: 4_001, data: new Uint8ClampedArray(4) });
    const bytes = new ArrayBuffer(8);
    expect((await handleImageCodecRequest({ op: "decode", format: "avif", bytes }, modules)).reply).toEqual({
      error: `Error: ${M.decodeFailed}`,
    });
  });

  it("refuses a WebP declaring more than 24 megapixels without decoding it", async () => {
    const { modules } = fakeModules();
    const bytes = vp8x(0, 6_000, 4_001).buffer as ArrayBuffer;
    expect((await handleImageCodecRequest({ op: "decode", format: "webp", bytes }, modules)).reply).toEqual({
      error: `Error: ${M.decodeFailed}`,
    });
    expect(modules.webpDecoder).not.toHaveBeenCalled();
  });

  it("answers decoded pixels with the buffer to transfer", async () => {
    const { modules } = fakeModules();
    const { reply, transfer } = await handleImageCodecRequest(
      { op: "decode", format: "webp", bytes: new ArrayBuffer(8) },
      modules,
    );
    expect(reply).toMatchObject({ width: 2, height: 1 });
    expect(transfer).toEqual([(reply as { pixels: ArrayBuffer }).pixels]);
  });

  it("a module whose fetch does not succeed fails with the loading sentence", async () => {
    const fetchFile = vi.fn(async () => new Response("missing", { status: 404 }));
    const modules = codecModules(fetchFile as unknown as typeof fetch);
    const { reply } = await handleImageCodecRequest(
      { op: "decode", format: "webp", bytes: new ArrayBuffer(8) },
      modules,
    );
    expect(reply).toEqual({ error: `Error: ${M.couldNotLoad}` });
    expect(fetchFile).toHaveBeenCalledTimes(1);
    // The encode limit is checked before anything is fetched.
    await handleImageCodecRequest(encodeRequest(5_000, 5_000), modules);
    expect(fetchFile).toHaveBeenCalledTimes(1);
  });
});
