import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Mp3EncodeRequest, Mp3WorkerMessage } from "../shared/protocol";
import { loadLameEncoder } from "./encoder";
import { handleMp3Request, type LameEncoder } from "./handler";
import { warmUp } from "./warm-up";

const lameModule = readFileSync(createRequire(import.meta.url).resolve("wasm-media-encoders/wasm/mp3"));
const readModule = (async () => new Response(lameModule)) as unknown as typeof fetch;

/** One second of a chord at `rate`, encoded through the worker's handler with `encoder`. */
async function encoded(encoder: LameEncoder, rate: number, bitrate: Mp3EncodeRequest["bitrate"], channels: number) {
  const planes = Array.from({ length: channels }, (_, c) =>
    Float32Array.from({ length: rate }, (_, i) => 0.2 * Math.sin((2 * Math.PI * (330 + 110 * c) * i) / rate)),
  );
  const posted: Mp3WorkerMessage[] = [];
  await handleMp3Request(
    { rate, bitrate, channels: planes.map((plane) => plane.buffer) },
    async () => encoder,
    (message) => posted.push(message),
  );
  const last = posted.at(-1) as { bytes?: ArrayBuffer; error?: string };
  if (!last.bytes) throw new Error(last.error);
  return new Uint8Array(last.bytes);
}

describe("warmUp", () => {
  it.each<[number, Mp3EncodeRequest["bitrate"], number]>([
    [44_100, 128, 2],
    [22_050, 64, 1],
    [48_000, 320, 2],
  ])(
    "leaves nothing behind: %i Hz at %i kb/s in %i channels encodes the same bytes",
    async (rate, bitrate, channels) => {
      const fresh = await encoded(await loadLameEncoder(readModule), rate, bitrate, channels);
      const warmed = await encoded(warmUp(await loadLameEncoder(readModule)), rate, bitrate, channels);
      expect(warmed).toEqual(fresh);
    },
  );
});
