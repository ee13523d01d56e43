import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";
import { LAYER_MESSAGES as M, mixTooLong } from "./messages";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
  // Hand-made 16-bit WAV files of constant levels per channel, and the reading of a WAV's samples.
  await page.evaluate(`
    window.wav = (rate, seconds, levels) => {
      const channels = levels.length, frames = Math.round(rate * seconds), bytes = frames * channels * 2;
      const view = new DataView(new ArrayBuffer(44 + bytes));
      const text = (at, s) => [...s].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
      text(0, "RIFF"); view.setUint32(4, 36 + bytes, true); text(8, "WAVEfmt ");
      view.setUint32(16, 16, true); view.setUint16(20, 1, true); view.setUint16(22, channels, true);
      view.setUint32(24, rate, true); view.setUint32(28, rate * channels * 2, true);
      view.setUint16(32, channels * 2, true); view.setUint16(34, 16, true); text(36, "data"); view.setUint32(40, bytes, true);
      for (let i = 0; i < frames * channels; i++) view.setInt16(44 + i * 2, Math.round(levels[i % channels] * 32767), true);
      return new File([view.buffer], "tone.wav", { type: "audio/wav" });
    };
    window.readWav = async (blob) => {
      const view = new DataView(await blob.arrayBuffer());
      let at = 12, channels = 0, rate = 0;
      while (at + 8 <= view.byteLength) {
        const id = String.fromCharCode(...new Uint8Array(view.buffer, at, 4)), size = view.getUint32(at + 4, true);
        if (id === "fmt ") { channels = view.getUint16(at + 10, true); rate = view.getUint32(at + 12, true); }
        if (id === "data") {
          const frames = size / 2 / channels;
          const planes = Array.from({ length: channels }, (_, c) =>
            Array.from({ length: frames }, (_, i) => Math.round((view.getInt16(at + 8 + (i * channels + c) * 2, true) / 32767) * 100) / 100));
          return { channels, rate, planes };
        }
        at += 8 + size + (size & 1);
      }
      throw new Error("no data chunk");
    };
  `);
});

type Outcome =
  { error: string } | { type: string; tracks: string[]; duration: number; channels?: number; levels?: number[][] };

/** Exports an item through exportItem; `layers` may name `tone` files by their levels. */
async function exported(spec: {
  item: {
    wav?: [number, number, number[]];
    fixture?: string;
    kind: string;
    width?: number;
    height?: number;
    duration: number;
    audio?: boolean;
    audioChannels?: number;
  };
  settings: object;
  layers?: object[];
  sampleAt?: number[];
}): Promise<Outcome> {
  return page.evaluate(async (spec) => {
    const w = window as unknown as EngineWindow & {
      wav(...a: unknown[]): File;
      readWav(b: Blob): Promise<{ channels: number; rate: number; planes: number[][] }>;
    };
    const { exportItem } = await w.load("/src/engine/export-item.ts");
    const { probeMedia } = await w.load("/src/engine/probe.ts");
    const file = spec.item.fixture ? await w.fixture(spec.item.fixture) : w.wav(...spec.item.wav!);
    const item = { width: 0, height: 0, cursor: 0, inputFormat: "x", audio: true, ...spec.item, file };
    const layers = (spec.layers ?? []).map((layer) => {
      const tone = (layer as { tone?: [number, number, number[]]; fixture?: string }).tone;
      return tone ? { ...layer, file: w.wav(...tone) } : layer;
    });
    try {
      const fixtureLayers = await Promise.all(
        layers.map(async (layer) =>
          (layer as { fixture?: string }).fixture
            ? { ...layer, file: await w.fixture((layer as { fixture: string }).fixture) }
            : layer,
        ),
      );
      const result = await exportItem(item, { start: 0, end: item.duration, ...spec.settings, layers: fixtureLayers });
      const probed = await probeMedia(result.blob);
      const outcome = {
        type: result.blob.type,
        tracks: probed.tracks.map((t: { type: string }) => t.type),
        duration: probed.duration,
      };
      const sound = probed.tracks.find((t: { type: string }) => t.type === "audio") as { channels?: number };
      if (result.blob.type === "audio/mpeg") return { ...outcome, channels: sound?.channels };
      if (result.blob.type !== "audio/wav") return outcome;
      const { channels, rate, planes } = await w.readWav(result.blob);
      return {
        ...outcome,
        channels,
        levels: planes.map((plane) => (spec.sampleAt ?? []).map((t) => plane[Math.floor(t * rate)])),
      };
    } catch (error) {
      return { error: (error as Error).message };
    }
  }, spec);
}

const layerBase = { id: "l", enabled: true, name: "layer", start: 0, end: 1 };
const text = {
  ...layerBase,
  kind: "text",
  x: 50,
  y: 50,
  opacity: 1,
  text: "Hi",
  size: 10,
  color: "#ffffff",
  shadow: false,
  outline: false,
  memeCaption: false,
};
const tone = (levels: number[], extra: object = {}) => ({
  ...layerBase,
  kind: "audio",
  gain: 1,
  mode: "mix",
  offset: 0,
  tone: [8000, 4, levels],
  ...extra,
});
const sound = (levels: number[], seconds = 4) => ({
  kind: "audio",
  duration: seconds,
  audioChannels: levels.length,
  wav: [8000, seconds, levels] as [number, number, number[]],
});

describe("layered export in the web engine", () => {
  it.each<[string, Parameters<typeof exported>[0], Partial<Outcome> | { levels: number[][]; channels: number }]>([
    [
      "a replace window silences the item's sound there while the layer plays at its gain",
      {
        item: sound([0.2]),
        settings: { format: "wav" },
        layers: [tone([0.8], { start: 2, end: 3, mode: "replace", gain: 0.5 })],
        sampleAt: [1, 2.5, 3.5],
      },
      { levels: [[0.2, 0.4, 0.2]], channels: 1 },
    ],
    [
      "a disabled replace layer silences nothing",
      {
        item: sound([0.2]),
        settings: { format: "wav" },
        layers: [tone([0.8], { start: 2, end: 3, mode: "replace", enabled: false })],
        sampleAt: [2.5],
      },
      { levels: [[0.2]], channels: 1 },
    ],
    [
      "a stereo output: the mono item on both channels, the stereo layer's channels apart, only in its window",
      {
        item: sound([0.1]),
        settings: { format: "wav", audioChannels: 2 },
        layers: [tone([0.3, -0.3], { start: 1, end: 2, offset: 3 })],
        sampleAt: [0.5, 1.5],
      },
      {
        levels: [
          [0.1, 0.4],
          [0.1, -0.2],
        ],
        channels: 2,
      },
    ],
    [
      "two loud sources clamp to full scale",
      {
        item: sound([0.9]),
        settings: { format: "wav" },
        layers: [tone([0.9], { start: 0, end: 4, gain: 2 })],
        sampleAt: [1],
      },
      { levels: [[1]], channels: 1 },
    ],
    [
      "60.0 s exports",
      { item: sound([0.1], 61), settings: { format: "wav", end: 60 }, layers: [tone([0.2])], sampleAt: [0.5, 59.5] },
      { levels: [[0.3, 0.1]], channels: 1 },
    ],
    [
      "60.01 s fails before any decoding",
      { item: sound([0.1], 61), settings: { format: "wav", end: 60.01 }, layers: [tone([0.2])] },
      { error: M.tooLong },
    ],
    [
      "a 5.1 layer is refused",
      { item: sound([0.1]), settings: { format: "wav" }, layers: [{ ...tone([0.1, 0.1, 0.1, 0.1, 0.1, 0.1]) }] },
      { error: M.surround },
    ],
    [
      "a two-track source is refused",
      {
        item: { kind: "video", fixture: "two-audio.mp4", width: 160, height: 90, duration: 1 },
        settings: { format: "webm", resizeMode: "original" },
        layers: [text],
      },
      { error: M.oneTrackEach },
    ],
    [
      "a two-track layer file is refused",
      {
        item: sound([0.1], 1),
        settings: { format: "wav" },
        layers: [{ ...tone([0.1]), tone: undefined, fixture: "two-audio.mp4" }],
      },
      { error: M.oneAudioTrack },
    ],
    [
      "a muted mono item keeps a mono mix: a stereo layer is averaged into it",
      {
        item: sound([0.1], 2),
        settings: { format: "wav", mute: true },
        layers: [tone([0.2, 0.4], { start: 0, end: 2 })],
        sampleAt: [0.5],
      },
      { levels: [[0.3]], channels: 1 },
    ],
    [
      "an item without sound of its own mixes a mono layer in stereo",
      {
        item: { ...sound([0.1], 2), audio: false, audioChannels: undefined },
        settings: { format: "wav" },
        layers: [tone([0.2], { start: 0, end: 2 })],
        sampleAt: [0.5],
      },
      { levels: [[0.2], [0.2]], channels: 2 },
    ],
    [
      "the settings' channels win over the item's",
      {
        item: sound([0.1], 2),
        settings: { format: "wav", audioChannels: 2, mute: true },
        layers: [tone([0.2, 0.4], { start: 0, end: 2 })],
        sampleAt: [0.5],
      },
      { levels: [[0.2], [0.4]], channels: 2 },
    ],
    [
      "a layered MP3 of a mono item with a stereo layer stays mono",
      {
        item: sound([0.1], 2),
        settings: { format: "mp3" },
        layers: [tone([0.2, 0.4], { start: 0, end: 2 })],
      },
      { type: "audio/mpeg", channels: 1 },
    ],
    [
      "WAV with a text layer",
      { item: sound([0.1]), settings: { format: "wav" }, layers: [text] },
      { error: M.visualNeedsPicture },
    ],
  ])("%s", async (_, spec, expected) => {
    const outcome = await exported(spec);
    expect(outcome).toMatchObject(expected);
  });

  it("a WAV with its text layer disabled, and an audio selection over the maximum of the mix", async () => {
    expect(
      await exported({ item: sound([0.1]), settings: { format: "wav" }, layers: [{ ...text, enabled: false }] }),
    ).toMatchObject({ tracks: ["audio"] });
    expect(mixTooLong(120)).toBe("Audio layer exports currently support selections up to 120 seconds.");
  });

  it("a muted video with a text layer gets no audio track, and the check expects none", async () => {
    const outcome = await exported({
      item: { kind: "video", fixture: "vp9-opus.webm", width: 160, height: 90, duration: 1.008 },
      settings: { format: "webm", resizeMode: "original", mute: true, end: 1 },
      layers: [text],
    });
    expect(outcome).toMatchObject({ type: "video/webm", tracks: ["video"] });
    expect(Math.abs((outcome as { duration: number }).duration - 1)).toBeLessThan(0.15);
  });

  // Chromium here has no AAC encoder; MP4 is checked in the desktop window.
  it("a video with its sound and a music layer to WebM has one video and one audio track of the selection", async () => {
    const outcome = await exported({
      item: { kind: "video", fixture: "h264-aac.mp4", width: 320, height: 180, duration: 2 },
      settings: { format: "webm", resizeMode: "original", start: 0.5, end: 1.5 },
      layers: [text, tone([0.3, 0.3], { start: 0.5, end: 1.2 })],
    });
    expect(outcome).toMatchObject({ type: "video/webm", tracks: ["video", "audio"] });
    expect(Math.abs((outcome as { duration: number }).duration - 1)).toBeLessThan(0.15);
  });
});
