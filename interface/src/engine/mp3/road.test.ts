import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { Mp3EncodeRequest } from "../../workers/mp3/index.ts";
import { MP3_MESSAGES } from "./messages.ts";
import { createMp3Road, encodeMp3, mp3Bitrate, mp3Rate, type Mp3Deps } from "./road.ts";
import type { DecodedAudio, RenderRequest } from "./web-audio.ts";

const item = (fields: Partial<MediaItem> = {}): MediaItem =>
  ({
    id: "a",
    name: "tone.wav",
    file: new File([new Uint8Array(16)], "tone.wav"),
    kind: "audio",
    inputFormat: "WAVE",
    width: 0,
    height: 0,
    duration: 10,
    audio: true,
    audioRate: 44_100,
    audioChannels: 2,
    ...fields,
  }) as MediaItem;
const settings = (fields: Partial<ItemSettings> = {}): ItemSettings => ({
  format: "mp3",
  start: 0,
  end: 10,
  ...fields,
});

const decoded = (fields: Partial<DecodedAudio> = {}): DecodedAudio => ({
  numberOfChannels: 2,
  sampleRate: 44_100,
  duration: 10,
  length: 441_000,
  ...fields,
});

/**
 * Web audio and worker stand-ins: the source decodes as `source`, the MP3 as `check`. `events`
 * lists the steps in the order they began.
 */
function fakes(source: Partial<DecodedAudio> = {}, check: Partial<DecodedAudio> = { duration: 10.03, length: 1 }) {
  const decodes: Array<[Blob, number]> = [];
  const renders: RenderRequest[] = [];
  const requests: Mp3EncodeRequest[] = [];
  const events: string[] = [];
  const workers: Array<{ encoded: boolean; discarded: boolean }> = [];
  const deps: Mp3Deps = {
    audio: {
      decode: vi.fn(async (file: Blob, rate: number) => {
        events.push("decode");
        decodes.push([file, rate]);
        return decodes.length === 1 ? decoded(source) : decoded(check);
      }),
      render: vi.fn(async (_source, request: RenderRequest) => {
        renders.push(request);
        return { getChannelData: () => new Float32Array(4) };
      }),
    },
    startWorker: vi.fn(() => {
      events.push("worker");
      const worker = { encoded: false, discarded: false };
      workers.push(worker);
      return {
        async encode(request: Mp3EncodeRequest, progress: (p: number) => void) {
          worker.encoded = true;
          requests.push(request);
          progress(1);
          return new Uint8Array([0xff, 0xfb, 0x90]).buffer;
        },
        discard: () => {
          if (!worker.encoded) worker.discarded = true;
        },
      };
    }),
    readTags: vi.fn(async () => {
      events.push("tags");
      return {};
    }),
  };
  return { deps, decodes, renders, requests, events, workers };
}

describe("MP3 bitrate and rate rules", () => {
  it.each([
    [144_000, 128], // equally near 128 and 160: the lower
    [150_000, 160],
    [128_000, 128],
    [16_000, 32],
    [500_000, 320],
  ])("%d b/s encodes at %d kb/s", (bits, kbps) => {
    expect(mp3Bitrate(bits)).toBe(kbps);
  });

  it.each([
    [{}, 96_000, 48_000],
    [{}, 44_100, 44_100],
    [{}, 22_050, 22_050],
    [{}, 37_800, 48_000],
    [{ audioSampleRate: 32_000 }, 96_000, 32_000],
  ] as const)("settings %o with a %d Hz source: %d Hz", (fields, source, rate) => {
    expect(mp3Rate(settings(fields), source)).toBe(rate);
  });
});

describe("encodeMp3", () => {
  it("decodes, renders the selection at the output rate and channels, encodes, and checks the result", async () => {
    const { deps, decodes, renders, requests, events } = fakes({ sampleRate: 96_000 }, { duration: 5.5, length: 1 });
    const progress: number[] = [];
    const result = await encodeMp3(
      item({ audioRate: 96_000 }),
      settings({ start: 2, end: 7.5, audioChannels: 1 }),
      item().file,
      (p) => progress.push(p),
      undefined,
      deps,
    );
    expect(result.blob?.type).toBe("audio/mpeg");
    expect(result.bytes).toBe(3);
    // The source is decoded at its own rate, the MP3 at the output rate.
    expect(decodes.map(([, rate]) => rate)).toEqual([96_000, 48_000]);
    expect(renders).toEqual([{ channels: 1, frames: 264_000, rate: 48_000, start: 2, length: 5.5 }]);
    expect(requests[0]).toMatchObject({ rate: 48_000, bitrate: 128 });
    expect(requests[0]!.channels).toHaveLength(1);
    expect(progress).toEqual([1]);
    // The worker loads its encoder, and the tags are read, while the source decodes.
    expect(events).toEqual(["worker", "tags", "decode", "decode"]);
  });

  const long = item({ duration: 301 });
  const refusals: Array<[string, MediaItem, Partial<ItemSettings>, Partial<DecodedAudio>, string]> = [
    ["no audio", item({ audio: false }), {}, {}, MP3_MESSAGES.noAudio],
    ["a 301 s source, whatever the selection", long, { start: 0, end: 1 }, {}, MP3_MESSAGES.sourceTooLarge],
    [
      "a source file above 32 MiB",
      item({ file: new File([new Uint8Array(33_554_433)], "big.wav") }),
      {},
      {},
      MP3_MESSAGES.sourceTooLarge,
    ],
    ["an enabled layer", item(), { layers: [{ id: "l", enabled: true } as never] }, {}, MP3_MESSAGES.layers],
    ["an end 0.03 s past the duration", item(), { end: 10.03 }, {}, MP3_MESSAGES.trimRange],
    ["a start below 0", item(), { start: -0.1 }, {}, MP3_MESSAGES.trimRange],
    ["an empty selection", item(), { start: 4, end: 4 }, {}, MP3_MESSAGES.trimRange],
    ["an endless end", item(), { end: Number.POSITIVE_INFINITY }, {}, MP3_MESSAGES.trimRange],
    ["three channels asked", item(), { audioChannels: 3 }, {}, MP3_MESSAGES.channels],
    ["a six-channel source without a setting", item(), {}, { numberOfChannels: 6 }, MP3_MESSAGES.channels],
    ["22,050 Hz at 192 kb/s", item({ audioRate: 22_050 }), { audioBitrate: 192_000 }, {}, MP3_MESSAGES.lowRateBitrate],
    [
      "300.02 s of stereo at 48 kHz",
      item({ duration: 300, audioRate: 48_000 }),
      { end: 300.02 },
      {},
      MP3_MESSAGES.pcmLimit,
    ],
  ];
  it.each(refusals)("refuses %s", async (_name, source, fields, decodedFields, message) => {
    const { deps, requests, workers } = fakes(decodedFields);
    await expect(encodeMp3(source, settings(fields), source.file, () => {}, undefined, deps)).rejects.toThrow(message);
    expect(requests).toEqual([]);
    // A worker started for a refusal found after decoding is ended with it.
    expect(workers.every((worker) => worker.discarded)).toBe(true);
  });

  it("refuses a long source before decoding or starting the worker", async () => {
    const { deps } = fakes();
    await expect(
      encodeMp3(item({ duration: 301 }), settings({ end: 1 }), item().file, () => {}, undefined, deps),
    ).rejects.toThrow(MP3_MESSAGES.sourceTooLarge);
    expect(deps.audio.decode).not.toHaveBeenCalled();
    expect(deps.startWorker).not.toHaveBeenCalled();
  });

  it.each<[string, MediaItem, Partial<ItemSettings>]>([
    ["22,050 Hz at 160 kb/s", item({ audioRate: 22_050 }), { audioBitrate: 160_000 }],
    ["an end 0.02 s past the duration", item(), { end: 10.02 }],
    ["300 s of stereo at 48 kHz", item({ duration: 300, audioRate: 48_000 }), { end: 300 }],
    ["a disabled layer", item(), { layers: [{ id: "l", enabled: false } as never] }],
  ])("accepts %s", async (_name, source, fields) => {
    const { deps } = fakes({}, { duration: fields.end ?? 10, length: 1 });
    await expect(encodeMp3(source, settings(fields), source.file, () => {}, undefined, deps)).resolves.toMatchObject({
      bytes: 3,
    });
  });

  it("puts the source's tags in front as an ID3v2 tag, and encodes without them when they cannot be read", async () => {
    const tagged = fakes();
    tagged.deps.readTags = vi.fn(async () => ({ title: "東京" }));
    const source = item();
    const { blob } = await encodeMp3(source, settings(), source.file, () => {}, undefined, tagged.deps);
    expect(tagged.deps.readTags).toHaveBeenCalledWith(source.file);
    const bytes = new Uint8Array(await blob!.arrayBuffer());
    expect(new TextDecoder().decode(bytes.subarray(0, 3))).toBe("ID3");
    expect(new TextDecoder().decode(bytes)).toContain("東京");
    expect([...bytes.subarray(-3)]).toEqual([0xff, 0xfb, 0x90]);

    const unreadable = fakes();
    unreadable.deps.readTags = vi.fn(async () => {
      throw new Error("Input has an unsupported or unrecognizable format.");
    });
    await expect(
      encodeMp3(source, settings(), source.file, () => {}, undefined, unreadable.deps),
    ).resolves.toMatchObject({
      bytes: 3,
    });
  });

  it.each([
    ["decodes to 10.3 s", { duration: 10.3, length: 454_230 }],
    ["decodes to nothing", { duration: 10, length: 0 }],
  ])("fails the final check when a 10 s selection's MP3 %s", async (_name, check) => {
    const { deps } = fakes({}, check);
    await expect(encodeMp3(item(), settings(), item().file, () => {}, undefined, deps)).rejects.toThrow(
      MP3_MESSAGES.verifyFailed,
    );
  });

  it("a cancel while decoding fails with AbortError: Aborted before rendering, and ends the worker", async () => {
    const controller = new AbortController();
    const { deps, workers } = fakes();
    deps.audio.decode = vi.fn(async () => {
      controller.abort();
      return decoded();
    });
    await expect(encodeMp3(item(), settings(), item().file, () => {}, controller.signal, deps)).rejects.toMatchObject({
      name: "AbortError",
      message: "Aborted",
    });
    expect(deps.audio.render).not.toHaveBeenCalled();
    expect(workers).toEqual([{ encoded: false, discarded: true }]);
  });
});

describe("the dispatcher's MP3 road", () => {
  it("mixes layers into a 48 kHz WAV first, then encodes that as a source of the selection's length", async () => {
    const wav = new File([new Uint8Array(44)], "mix.wav", { type: "audio/wav" });
    const exportLayered = vi.fn(async (_item: MediaItem, _settings: ItemSettings, progress: (p: number) => void) => {
      progress(1);
      return { blob: wav, bytes: wav.size };
    });
    const { deps, decodes, renders } = fakes({}, { duration: 4, length: 1 });
    const progress: number[] = [];
    const layered = settings({ start: 3, end: 7, layers: [{ id: "l", enabled: true } as never] });
    await createMp3Road({ exportLayered, ...deps })(item({ audio: false, audioRate: 22_050 }), layered, (p) =>
      progress.push(p),
    );
    // No channel count is forced: the mix keeps the item's own layout.
    expect(exportLayered.mock.calls[0]![1]).toEqual({ ...layered, format: "wav", audioSampleRate: 48_000 });
    expect(decodes[0]![0]).toBe(wav);
    expect(renders[0]).toMatchObject({ start: 0, length: 4, rate: 48_000 });
    // The tags come from the item's own file, not from the mix.
    expect(deps.readTags).toHaveBeenCalledWith(item().file);
    expect(progress).toEqual([0.6, 1]);
  });

  it("encodes the item's own file without layers", async () => {
    const exportLayered = vi.fn();
    const { deps, decodes } = fakes();
    const source = item();
    await createMp3Road({ exportLayered, ...deps })(source, settings(), () => {});
    expect(exportLayered).not.toHaveBeenCalled();
    expect(decodes[0]![0]).toBe(source.file);
  });
});
