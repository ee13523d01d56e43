import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { ALL_FORMATS, AudioSample, BufferSource, EncodedPacket, EncodedPacketSink, Input } from "mediabunny";
import { ENGINE_MESSAGES } from "../messages.ts";
import { splitXiphLacing, writeOggStream } from "./ogg-pages.ts";
import { packetBlockSize, vorbisBlocks } from "./vorbis-blocks.ts";
import { BATCH_SECONDS, batchFile, vorbisDecoderClass, type DecodeOggFile, type DecodedPcm } from "./vorbis-decoder.ts";

// Twenty seconds of a 44.1 kHz stereo tone as libvorbis writes it, made here by ffmpeg, in Ogg
// and in WebM (whose packet times are whole milliseconds).
let dir: string;
const sources: Record<string, Uint8Array> = {};

beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-vorbis-"));
  for (const name of ["tone.ogg", "tone.webm"]) {
    const path = join(dir, name);
    execFileSync("ffmpeg", [
      ...["-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20"],
      ...["-ac", "2", "-c:a", "libvorbis", path],
    ]);
    sources[name] = new Uint8Array(readFileSync(path));
  }
});

afterAll(() => rmSync(dir, { recursive: true, force: true }));

async function demux(bytes: Uint8Array) {
  const input = new Input({ source: new BufferSource(bytes), formats: ALL_FORMATS });
  try {
    const track = (await input.getPrimaryAudioTrack())!;
    const config = (await track.getDecoderConfig())!;
    const packets: EncodedPacket[] = [];
    for await (const packet of new EncodedPacketSink(track).packets()) packets.push(packet);
    return { config, packets };
  } finally {
    input.dispose();
  }
}

const samplesOf = (bytes: Uint8Array, name: string) => {
  const path = join(dir, name);
  writeFileSync(path, bytes);
  return new Int16Array(
    new Uint8Array(execFileSync("ffmpeg", ["-v", "error", "-i", path, "-f", "s16le", "-"], { maxBuffer: 64 << 20 }))
      .buffer,
  );
};

describe("the Ogg file of a batch", () => {
  it.each(["tone.ogg", "tone.webm"])(
    "rebuilt from the packets of %s, decodes with ffmpeg to the source's own samples",
    async (name) => {
      const { config, packets } = await demux(sources[name]!);
      const headers = splitXiphLacing(new Uint8Array(config.description as ArrayBuffer));
      expect(headers.map((header) => header[0])).toEqual([1, 3, 5]);
      const rebuilt = batchFile(
        headers,
        packets.map((packet) => packet.data),
      );
      const ours = samplesOf(rebuilt, `${name}.rebuilt.ogg`);
      const theirs = samplesOf(sources[name]!, name);
      // The rebuilt stream keeps the end that the source's last granule cuts off.
      expect(ours.length).toBeGreaterThanOrEqual(theirs.length);
      expect(ours.length - theirs.length).toBeLessThanOrEqual(2 * 2048);
      // A byte comparison: a deep equality of two million samples takes seconds on a busy machine.
      const same = Buffer.from(ours.buffer, 0, theirs.byteLength).equals(Buffer.from(theirs.buffer));
      expect(same).toBe(true);
    },
    30_000,
  );

  it("counts every packet's samples as the Ogg demuxer does", async () => {
    const { config, packets } = await demux(sources["tone.ogg"]!);
    const headers = splitXiphLacing(new Uint8Array(config.description as ArrayBuffer));
    const blocks = vorbisBlocks(headers[0]!, headers[2]!);
    expect(blocks.sizes).toEqual([256, 2048]);
    const sizes = packets.map((packet) => packetBlockSize(packet.data, blocks));
    const counted = sizes.slice(1).map((size, i) => (sizes[i]! + size) / 4);
    expect(counted).toEqual(packets.slice(1).map((packet) => Math.round(packet.duration * config.sampleRate)));
    expect(new Set(sizes).size).toBe(2);
  });

  it.each([254, 255, 510, 65_025, 70_000])(
    "keeps a packet of %i bytes whole, over pages where it needs them",
    async (size) => {
      const { config, packets } = await demux(sources["tone.ogg"]!);
      const headers = splitXiphLacing(new Uint8Array(config.description as ArrayBuffer));
      const big = new Uint8Array(size).map((_, i) => (i === 0 ? 0 : i % 251));
      const file = writeOggStream([
        ...headers.map((data) => ({ data, granule: 0 })),
        { data: packets[0]!.data, granule: 0 },
        { data: big, granule: 128 },
        { data: packets[2]!.data, granule: 256 },
      ]);
      const again = await demux(file);
      expect(again.packets.map((packet) => packet.data.length)).toEqual([
        packets[0]!.data.length,
        size,
        packets[2]!.data.length,
      ]);
      expect(again.packets[1]!.data).toEqual(big);
    },
  );
});

describe("the Vorbis decoder over whole-file decodes", () => {
  /** A decoder over `decodeFile` fed the source's packets, then flushed; answers the samples it gave. */
  async function decodeAll(decodeFile: DecodeOggFile, limitMs?: number, describe = (d: Uint8Array) => d) {
    const { config: own, packets } = await demux(sources["tone.ogg"]!);
    const config = { ...own, description: describe(new Uint8Array(own.description as ArrayBuffer)) };
    const Decoder = vorbisDecoderClass(decodeFile, limitMs);
    const decoder = new (Decoder as unknown as new () => InstanceType<typeof Decoder>)();
    const samples: AudioSample[] = [];
    Object.assign(decoder, { codec: "vorbis", config, onSample: (sample: AudioSample) => samples.push(sample) });
    await decoder.init();
    for (const packet of packets) await decoder.decode(packet);
    await decoder.flush();
    return { packets, samples };
  }

  /** Stands in for decodeAudioData: as many frames as the file's last granule says. */
  const byGranule: DecodeOggFile = async (bytes, sampleRate) => {
    const view = new DataView(bytes);
    let last = 0;
    for (let at = 0; at + 27 <= bytes.byteLength;) {
      last = view.getUint32(at + 6, true);
      const segments = view.getUint8(at + 26);
      let body = 0;
      for (let s = 0; s < segments; s++) body += view.getUint8(at + 27 + s);
      at += 27 + segments + body;
    }
    const pcm: DecodedPcm = {
      numberOfChannels: 2,
      sampleRate,
      length: last,
      getChannelData: () => new Float32Array(last),
    };
    return pcm;
  };

  it("gives one unbroken run of sound from the second packet on, a batch at a time", async () => {
    const { packets, samples } = await decodeAll(byGranule);
    const seconds = packets.slice(1).reduce((sum, packet) => sum + packet.duration, 0);
    expect(samples.length).toBeGreaterThan(1);
    expect(samples.slice(0, -1).every((sample) => sample.duration >= BATCH_SECONDS - 0.1)).toBe(true);
    expect(samples[0]!.timestamp).toBeCloseTo(packets[1]!.timestamp, 9);
    for (let i = 1; i < samples.length; i++)
      expect(samples[i]!.timestamp).toBeCloseTo(samples[i - 1]!.timestamp + samples[i - 1]!.duration, 9);
    const total = samples.reduce((sum, sample) => sum + sample.duration, 0);
    expect(total).toBeCloseTo(seconds, 9);
  });

  it.each<[string, DecodeOggFile, ((description: Uint8Array) => Uint8Array)?]>([
    [
      "the engine refuses the file",
      async () => Promise.reject(new DOMException("Unable to decode audio data", "EncodingError")),
    ],
    ["the engine never answers", () => new Promise<never>(() => {})],
    // The setup header cut short of its mode list.
    ["the headers are broken", byGranule, (description) => description.subarray(0, description.length - 40)],
  ])("fails with a sentence when %s", async (_, decodeFile, describe) => {
    await expect(decodeAll(decodeFile, 50, describe)).rejects.toThrow(ENGINE_MESSAGES.vorbisNotDecoded);
  });
});
