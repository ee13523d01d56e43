import { describe, expect, it } from "vitest";
import { playPcmWave, readPcmWave } from "./pcm-wave.ts";

type Chunk = [id: string, body: Uint8Array];

/** A RIFF WAVE file of the given chunks, each padded to an even length. */
function riff(chunks: Chunk[], form = "WAVE"): ArrayBuffer {
  const size = chunks.reduce((sum, [, body]) => sum + 8 + body.length + (body.length & 1), 4);
  const bytes = new Uint8Array(8 + size);
  const view = new DataView(bytes.buffer);
  const ascii = (text: string, at: number) =>
    bytes.set(
      Array.from(text, (c) => c.charCodeAt(0)),
      at,
    );
  ascii("RIFF", 0);
  view.setUint32(4, size, true);
  ascii(form, 8);
  let at = 12;
  for (const [id, body] of chunks) {
    ascii(id, at);
    view.setUint32(at + 4, body.length, true);
    bytes.set(body, at + 8);
    at += 8 + body.length + (body.length & 1);
  }
  return bytes.buffer;
}

interface Format {
  tag?: number;
  channels?: number;
  rate?: number;
  bits?: number;
  blockAlign?: number;
}

function fmt({ tag = 1, channels = 2, rate = 44_100, bits = 16, blockAlign }: Format = {}): Chunk {
  const body = new Uint8Array(16);
  const view = new DataView(body.buffer);
  view.setUint16(0, tag, true);
  view.setUint16(2, channels, true);
  view.setUint32(4, rate, true);
  const block = blockAlign ?? (channels * bits) / 8;
  view.setUint32(8, rate * block, true);
  view.setUint16(12, block, true);
  view.setUint16(14, bits, true);
  return ["fmt ", body];
}

const data = (samples: number[]): Chunk => ["data", new Uint8Array(Int16Array.from(samples).buffer)];

describe("readPcmWave", () => {
  it.each<[string, Chunk[], { channels: number; rate: number; frames: number; dataOffset: number }]>([
    [
      "a plain stereo file",
      [fmt(), data([1, 2, 3, 4, 5, 6])],
      { channels: 2, rate: 44_100, frames: 3, dataOffset: 44 },
    ],
    [
      "an odd-sized LIST chunk before the samples",
      [fmt({ channels: 1, rate: 48_000 }), ["LIST", new Uint8Array(5)], data([7, 8])],
      { channels: 1, rate: 48_000, frames: 2, dataOffset: 58 },
    ],
    [
      "a data chunk with half a frame at its end",
      [fmt(), ["data", new Uint8Array(10)]],
      { channels: 2, rate: 44_100, frames: 2, dataOffset: 44 },
    ],
  ])("reads %s", (_name, chunks, facts) => {
    const wave = readPcmWave(riff(chunks));
    expect(wave).toMatchObject({ numberOfChannels: facts.channels, sampleRate: facts.rate, length: facts.frames });
    expect(wave).toMatchObject({ frames: facts.frames, dataOffset: facts.dataOffset });
    expect(wave!.duration).toBe(facts.frames / facts.rate);
  });

  it.each<[string, ArrayBuffer]>([
    ["24-bit samples", riff([fmt({ bits: 24 }), data([1, 2, 3])])],
    ["float samples", riff([fmt({ tag: 3, bits: 32 }), data([1, 2, 3, 4])])],
    ["the extensible format", riff([fmt({ tag: 0xfffe }), data([1, 2])])],
    ["three channels", riff([fmt({ channels: 3 }), data([1, 2, 3])])],
    ["a block size that is not the channels' samples", riff([fmt({ blockAlign: 8 }), data([1, 2, 3, 4])])],
    ["samples before the format", riff([data([1, 2]), fmt()])],
    ["no samples", riff([fmt(), data([])])],
    ["no data chunk", riff([fmt()])],
    ["a RIFF file of another form", riff([fmt(), data([1, 2])], "AVI ")],
    ["a data chunk that runs past the file", riff([fmt(), data([1, 2, 3, 4])]).slice(0, 48)],
    ["a few bytes", new Uint8Array([0x52, 0x49, 0x46]).buffer],
  ])("leaves %s to the engine", (_name, bytes) => {
    expect(readPcmWave(bytes)).toBeNull();
  });
});

describe("playPcmWave", () => {
  // Ten stereo frames at 1 kHz: left n × 1,024, right −n × 1,024 for frame n.
  const wave = readPcmWave(
    riff([fmt({ rate: 1_000 }), data(Array.from({ length: 20 }, (_, i) => (i & 1 ? -1 : 1) * (i >> 1) * 1_024))]),
  )!;
  const frame = (n: number) => (n * 1_024) / 32_768;

  it.each<[string, { start: number; length: number; frames: number }, number[]]>([
    ["the whole source", { start: 0, length: 0.01, frames: 10 }, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
    // 2.5 frames in starts at frame 3; 6.5 frames in is frame 7, the first one not played.
    ["half frames at both ends", { start: 0.0025, length: 0.004, frames: 5 }, [3, 4, 5, 6]],
    // 2.4999999 frames is 2.5 to the nearest 1/1024 of a frame, so frame 3.
    ["a start just below half a frame", { start: 0.0024999999, length: 0.003, frames: 4 }, [3, 4, 5]],
    ["a selection past the source's end", { start: 0.008, length: 0.004, frames: 4 }, [8, 9]],
    ["a start beyond the source", { start: 0.012, length: 0.002, frames: 2 }, []],
    ["fewer frames asked than played", { start: 0, length: 0.01, frames: 3 }, [0, 1, 2]],
  ])("plays %s, then silence", (_name, { start, length, frames }, played) => {
    const out = playPcmWave(wave, { channels: 2, frames, rate: 1_000, start, length });
    const silence = Array<number>(frames - played.length).fill(0);
    expect([...out.getChannelData(0)]).toEqual([...played.map(frame), ...silence]);
    expect([...out.getChannelData(1)]).toEqual([...played.map((n) => -frame(n) || 0), ...silence]);
  });
});
