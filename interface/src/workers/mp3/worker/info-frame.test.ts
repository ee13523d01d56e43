import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { crc16, frameLength, readFrameHeader } from "../shared/frames";
import { readMp3Gapless } from "../shared/info-tag";
import type { Mp3EncodeRequest, Mp3WorkerMessage } from "../shared/protocol";
import { loadLameEncoder } from "./encoder";
import { handleMp3Request } from "./handler";
import { LAME_ENCODER_DELAY } from "./info-frame";

const lameModule = readFileSync(createRequire(import.meta.url).resolve("wasm-media-encoders/wasm/mp3"));
const readModule = (async () => new Response(lameModule)) as unknown as typeof fetch;

/** Encodes a tone of `samples` samples per channel with the real LAME module. */
async function encode(rate: number, bitrate: Mp3EncodeRequest["bitrate"], channels: number, samples: number) {
  const planes = Array.from({ length: channels }, () =>
    new Float32Array(samples).map((_, i) => 0.3 * Math.sin((2 * Math.PI * 440 * i) / rate)),
  );
  const posted: Mp3WorkerMessage[] = [];
  await handleMp3Request(
    { rate, bitrate, channels: planes.map((p) => p.buffer) },
    () => loadLameEncoder(readModule),
    (m) => posted.push(m),
  );
  const last = posted.at(-1) as { bytes?: ArrayBuffer; error?: string };
  if (!last.bytes) throw new Error(last.error);
  return new Uint8Array(last.bytes);
}

/** Every frame after the first, walked by their headers. */
function audioFrames(bytes: Uint8Array) {
  const first = readFrameHeader(bytes, 0)!;
  let count = 0;
  let at = first.length;
  for (let h = readFrameHeader(bytes, at); h; h = readFrameHeader(bytes, at)) {
    count++;
    at += h.length;
  }
  return { first, count, end: at };
}

describe("the Info frame in front of the worker's MP3s", () => {
  it.each([
    // rate, kb/s, channels, seconds: the lowest rates, both MPEG versions, and a frame too small for the tag
    [8_000, 32, 1, 0.3],
    [11_025, 64, 1, 0.3],
    [22_050, 160, 2, 1],
    [44_100, 128, 2, 2],
    [48_000, 32, 1, 1],
    [48_000, 320, 2, 8],
  ] as const)(
    "%i Hz, %i kb/s, %i channel(s), %f s: states the frames, bytes and gapless fields of the stream",
    async (rate, kbps, channels, seconds) => {
      const samples = Math.ceil(seconds * rate);
      const bytes = await encode(rate, kbps, channels, samples);
      const { first, count, end } = audioFrames(bytes);
      expect(end).toBe(bytes.length);
      expect(first.sampleRate).toBe(rate);
      expect(first.mono).toBe(channels === 1);
      const second = readFrameHeader(bytes, first.length)!;
      // The Info frame keeps the stream's bitrate wherever the tag fits in such a frame, else takes a higher one.
      const fits = frameLength(first.version, kbps, rate) >= first.tagOffset + 156;
      expect(fits ? first.bitrate === kbps : first.bitrate > kbps).toBe(true);
      expect(second.bitrate).toBe(kbps);

      const tag = first.tagOffset;
      const view = new DataView(bytes.buffer);
      expect(String.fromCharCode(...bytes.subarray(tag, tag + 4))).toBe("Info");
      expect(view.getUint32(tag + 8)).toBe(count);
      expect(view.getUint32(tag + 12)).toBe(bytes.length);
      const toc = [...bytes.subarray(tag + 16, tag + 116)];
      expect(toc[0]).toBe(Math.floor((first.length * 256) / bytes.length));
      expect(toc.every((v, i) => i === 0 || v >= toc[i - 1]!)).toBe(true);

      const gapless = readMp3Gapless(bytes)!;
      expect(gapless).toEqual({
        sampleRate: rate,
        delay: LAME_ENCODER_DELAY,
        padding: count * first.samplesPerFrame - LAME_ENCODER_DELAY - samples,
        frames: count,
        samplesPerFrame: first.samplesPerFrame,
      });
      // Decoders need the padding to reach past their own 529 samples of delay.
      expect(gapless.padding).toBeGreaterThanOrEqual(529);

      const lame = tag + 120;
      expect(String.fromCharCode(...bytes.subarray(lame, lame + 9))).toBe("LAME3.100");
      expect(view.getUint32(lame + 28)).toBe(bytes.length);
      expect(view.getUint16(lame + 32)).toBe(crc16(bytes.subarray(first.length)));
      expect(view.getUint16(lame + 34)).toBe(crc16(bytes.subarray(0, lame + 34)));
    },
  );
});
