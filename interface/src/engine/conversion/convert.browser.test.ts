import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openEnginePage, type EngineWindow } from "../testing/engine-page.ts";
import { CONVERSION_MESSAGES as MSG } from "./messages.ts";
import type { ConversionJob, ConversionReport } from "../../model/records.ts";

let page: Page;
/** What this browser can encode; MP4 and M4A rows follow it rather than a fixed expectation. */
let encodable: { avc: boolean; vp9: boolean; aac: boolean; opus: boolean };

beforeAll(async () => {
  page = await openEnginePage();
  encodable = await page.evaluate(async () => {
    const w = window as unknown as EngineWindow;
    const mb = await w.load("/src/engine/testing/toolkit.ts");
    return {
      avc: await mb.canEncodeVideo("avc"),
      vp9: await mb.canEncodeVideo("vp9"),
      aac: await mb.canEncodeAudio("aac"),
      opus: await mb.canEncodeAudio("opus"),
    };
  });
});

type Outcome = { report: ConversionReport; type: string; size: number } | { error: string; name: string };

async function convert(fixture: string, job: Partial<ConversionJob>): Promise<Outcome> {
  return page.evaluate(
    async ({ fixture, job }) => {
      const w = window as unknown as EngineWindow;
      const { convertWithToolkit } = await w.load("/src/engine/conversion/convert.ts");
      try {
        const { blob, report } = await convertWithToolkit(await w.fixture(fixture), {
          start: 0,
          rotate: 0,
          mute: false,
          ...job,
        });
        return { report, type: blob.type, size: blob.size };
      } catch (error) {
        return { error: (error as Error).message, name: (error as Error).name };
      }
    },
    { fixture, job },
  );
}

const AUDIO_ONLY = new Set(["wav", "m4a", "ogg"]);
const MIME: Record<string, string> = {
  mp4: "video/mp4",
  webm: "video/webm",
  m4a: "audio/mp4",
  ogg: "audio/ogg",
  wav: "audio/wav",
};
const VIDEO_CODEC: Record<string, "avc" | "vp9" | undefined> = { mp4: "avc", webm: "vp9" };
const AUDIO_CODEC: Record<string, "aac" | "opus" | undefined> = { mp4: "aac", m4a: "aac", webm: "opus", ogg: "opus" };

// source, its tracks, the job
type Row = [string, { video: boolean; audio: boolean }, Partial<ConversionJob> & { format: ConversionJob["format"] }];
const av = { video: true, audio: true };
const silent = { video: true, audio: false };
const sound = { video: false, audio: true };
const rows: Row[] = [
  ["h264-aac.mp4", av, { format: "webm", audioBitrate: 64000, audioSampleRate: 48000, audioChannels: 2 }],
  ["h264-aac.mp4", av, { format: "webm", start: 0.5, end: 1.5, width: 160, height: 90, fit: "contain", mute: true }],
  [
    "h264-aac.mp4",
    av,
    { format: "webm", width: 160, height: 160, fit: "cover", audioChannels: 1, audioSampleRate: 48000 },
  ],
  [
    "h264-aac.mp4",
    av,
    { format: "webm", start: 1, end: 2.03, width: 96, height: 160, fit: "fill", videoBitrate: 200000 },
  ],
  ["h264-aac.mp4", av, { format: "mp4", end: 1, width: 160, height: 90, fit: "contain", audioBitrate: 96000 }],
  ["h264-aac.mp4", av, { format: "mp4", mute: true, width: 240, height: 136, fit: "contain", videoBitrate: 300000 }],
  ["h264-aac.mp4", av, { format: "wav", start: 0.4, end: 1.2, audioChannels: 1 }],
  ["h264-aac.mp4", av, { format: "m4a", audioSampleRate: 44100, audioBitrate: 128000 }],
  ["vp9-opus.webm", av, { format: "mp4", mute: true }],
  ["vp9-opus.webm", av, { format: "m4a", audioBitrate: 64000 }],
  ["h264-aac.mov", av, { format: "webm", audioSampleRate: 48000 }],
  ["h264-aac.mov", av, { format: "mp4", start: 0.2 }],
  ["h264-opus.mkv", av, { format: "ogg", audioChannels: 1, audioSampleRate: 48000, audioBitrate: 32000 }],
  ["h264-aac.m2t", av, { format: "webm", audioSampleRate: 48000 }],
  ["rotated-90.mp4", silent, { format: "webm" }],
  ["video-only.mp4", silent, { format: "mp4", mute: true }],
  ["video-only.mp4", silent, { format: "webm", width: 320, height: 180, fit: "contain" }],
  ["h264-ac3.mp4", { video: true, audio: false }, { format: "webm", mute: true }],
  ["mono-44100.wav", sound, { format: "ogg", audioChannels: 2, audioSampleRate: 48000 }],
  ["mono-44100.wav", sound, { format: "m4a", end: 0.5 }],
  ["stereo-48000.wav", sound, { format: "wav", start: 0.25, end: 0.75, audioChannels: 1, audioSampleRate: 22050 }],
  ["audio.flac", sound, { format: "wav", audioSampleRate: 16000 }],
  ["audio.mp3", sound, { format: "ogg", audioSampleRate: 48000, audioBitrate: 48000 }],
  ["audio.aac", sound, { format: "wav" }],
  ["opus.ogg", sound, { format: "wav", audioSampleRate: 44100, audioChannels: 2 }],
];

describe("convertWithToolkit conversion table", () => {
  const labelled = rows.map(
    ([fixture, source, job]) => [`${fixture} → ${JSON.stringify(job)}`, fixture, source, job] as const,
  );
  it.each(labelled)("%s", async (_label, fixture, source, job) => {
    const audioOnly = AUDIO_ONLY.has(job.format);
    const keepsVideo = !audioOnly && source.video;
    const keepsAudio = source.audio && (audioOnly || !job.mute);
    const videoCodec = VIDEO_CODEC[job.format];
    const audioCodec = AUDIO_CODEC[job.format];
    const missing =
      (keepsVideo && videoCodec && !encodable[videoCodec]) || (keepsAudio && audioCodec && !encodable[audioCodec]);
    const outcome = await convert(fixture, job);

    if (missing) {
      expect(outcome).toHaveProperty("error");
      const { error } = outcome as { error: string };
      expect(error.startsWith(MSG.cannotExportTracksPrefix), error).toBe(true);
      expect(error).toContain("no_encodable_target_codec");
      return;
    }
    if ("error" in outcome) throw new Error(`conversion failed: ${outcome.error}`);
    const { report, type, size } = outcome;
    expect(type).toBe(MIME[job.format]);
    expect(report.bytes).toBe(size);
    expect(report.job).toMatchObject(job);
    expect(Number.isInteger(report.elapsedMs)).toBe(true);
    const end = Math.min(job.end ?? report.sourceDuration, report.sourceDuration);
    expect(report.expectedDuration).toBeCloseTo(end - (job.start ?? 0), 9);
    expect(Math.abs(report.output.duration - report.expectedDuration)).toBeLessThanOrEqual(0.15);
    expect(report.decoded).toEqual({ videoDecoded: keepsVideo, audioDecoded: keepsAudio });
    const video = report.output.tracks.find((t) => t.type === "video");
    const audio = report.output.tracks.find((t) => t.type === "audio");
    expect(Boolean(video)).toBe(keepsVideo);
    expect(Boolean(audio)).toBe(keepsAudio);
    if (video) {
      expect(video.codec).toBe(videoCodec);
      if (job.width) expect([video.width, video.height]).toEqual([job.width, job.height]);
    }
    if (audio) {
      expect(audio.codec).toBe(audioCodec ?? "pcm-s16");
      if (job.audioChannels) expect(audio.channels).toBe(job.audioChannels);
      if (job.audioSampleRate) expect(audio.sampleRate).toBe(job.audioSampleRate);
    }
  });

  it("fills the area a contained picture leaves free with black", async () => {
    // 320×180 into 160×160: bars above and below
    const pixels = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { convertWithToolkit } = await w.load("/src/engine/conversion/convert.ts");
      const mb = await w.load("/src/engine/testing/toolkit.ts");
      const { blob } = await convertWithToolkit(await w.fixture("video-only.mp4"), {
        format: "webm",
        start: 0,
        rotate: 0,
        mute: false,
        width: 160,
        height: 160,
        fit: "contain",
      });
      const input = new mb.Input({ source: new mb.BlobSource(blob), formats: mb.ALL_FORMATS });
      const track = await input.getPrimaryVideoTrack();
      const canvas = new OffscreenCanvas(160, 160);
      const context = canvas.getContext("2d")!;
      for await (const sample of new mb.VideoSampleSink(track).samples()) {
        sample.draw(context, 0, 0);
        sample.close();
        break;
      }
      input.dispose();
      const at = (x: number, y: number) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3));
      return { top: at(80, 5), middle: at(80, 80), bottom: at(80, 155) };
    });
    const dark = (rgb: number[]) => rgb.every((v) => v < 24);
    expect(dark(pixels.top), String(pixels.top)).toBe(true);
    expect(dark(pixels.bottom), String(pixels.bottom)).toBe(true);
    expect(dark(pixels.middle), String(pixels.middle)).toBe(false);
  });
});

describe("convertWithToolkit refusals", () => {
  const refusals: Array<[string, string, Partial<ConversionJob> & { format: ConversionJob["format"] }, string]> = [
    ["two audio tracks to webm", "two-audio.mp4", { format: "webm" }, MSG.multipleTracks],
    ["two audio tracks to wav", "two-audio.mp4", { format: "wav" }, MSG.multipleTracks],
    ["two audio tracks, even muted", "two-audio.mp4", { format: "webm", mute: true }, MSG.multipleTracks],
    ["sound from a silent video", "video-only.mp4", { format: "ogg" }, MSG.needsAudioTrack],
    ["video from a sound file", "mono-44100.wav", { format: "webm" }, MSG.needsVideoTrack],
    ["start at the source's end", "mono-44100.wav", { format: "wav", start: 1 }, MSG.trimBeyondSource],
    ["end 0.06 s past the source", "mono-44100.wav", { format: "wav", end: 1.06 }, MSG.trimBeyondSource],
    [
      "undecodable AC-3 audio",
      "h264-ac3.mp4",
      { format: "webm" },
      `${MSG.cannotExportTracksPrefix}undecodable_source_codec`,
    ],
    ["invalid job before opening", "not-there.bin", { format: "wav", audioChannels: 6 }, MSG.monoOrStereo],
  ];
  it.each(refusals)("%s", async (_name, fixture, job, message) => {
    const outcome =
      fixture === "not-there.bin"
        ? await page.evaluate(async (job) => {
            const w = window as unknown as EngineWindow;
            const { convertWithToolkit } = await w.load("/src/engine/conversion/convert.ts");
            return convertWithToolkit(new Blob([]), { start: 0, rotate: 0, mute: false, ...job }).then(
              () => ({ error: "passed" }),
              (e: Error) => ({ error: e.message }),
            );
          }, job)
        : await convert(fixture, job);
    expect(outcome).toEqual(expect.objectContaining({ error: message }));
  });

  it("accepts an end up to 0.05 s past the source and expects the source's end", async () => {
    const outcome = await convert("mono-44100.wav", { format: "wav", start: 0.5, end: 1.05 });
    if ("error" in outcome) throw new Error(outcome.error);
    expect(outcome.report.expectedDuration).toBeCloseTo(0.5, 9);
    expect(outcome.report.output.duration).toBeCloseTo(0.5, 2);
  });
});

describe("exportItem conversions and cancellation", () => {
  async function run(script: string): Promise<{ error?: string; name?: string; value?: unknown }> {
    return page.evaluate(async (script) => {
      const w = window as unknown as EngineWindow;
      const engine = await w.load("/src/engine/export-item.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const file = await w.fixture("h264-aac.mp4");
      const probe = await probeMedia(file);
      const video = probe.tracks.find((t: { type: string }) => t.type === "video");
      const item = {
        id: "i",
        name: file.name,
        file,
        kind: "video",
        inputFormat: probe.inputFormat,
        width: video.width,
        height: video.height,
        duration: probe.duration,
        audio: true,
        cursor: 0,
        status: "Ready",
        progress: 0,
        frameRate: video.frameRate,
        videoBitrate: video.bitrate,
        settings: { format: "webm", start: 0, end: probe.duration, width: 160, resizeMode: "width", fit: "contain" },
      };
      const body = new Function("engine", "item", `return (async () => { ${script} })();`);
      try {
        return { value: await body(engine, item) };
      } catch (error) {
        return { error: (error as Error).message, name: (error as Error).name };
      }
    }, script);
  }

  it("converts through the dispatcher at 48 kHz for WebM, reporting progress", async () => {
    const outcome = await run(`
      const seen = [];
      const result = await engine.exportItem(item, { ...item.settings, audioSampleRate: 22050 }, (p) => seen.push(p));
      const { probeMedia } = await import("/src/engine/probe.ts");
      const probe = await probeMedia(result.blob);
      return { bytes: result.bytes, size: result.blob.size, type: result.blob.type, probe, first: seen[0], last: seen[seen.length - 1],
               rising: seen.every((p, i) => i === 0 || p >= seen[i - 1]) };
    `);
    expect(outcome.error).toBeUndefined();
    const value = outcome.value as {
      bytes: number;
      size: number;
      type: string;
      probe: { tracks: Array<Record<string, unknown>> };
      first: number;
      last: number;
      rising: boolean;
    };
    expect(value.bytes).toBe(value.size);
    expect(value.type).toBe("video/webm");
    expect(value.probe.tracks).toMatchObject([{ width: 160, height: 90 }, { sampleRate: 48000 }]);
    expect(value.first).toBe(0);
    expect(value.last).toBe(1);
    expect(value.rising).toBe(true);
  });

  it("fails as cancelled when the signal was aborted before the export", async () => {
    const outcome = await run(`return engine.exportItem(item, item.settings, undefined, AbortSignal.abort());`);
    expect(outcome).toMatchObject({ name: "AbortError", error: "Cancelled" });
  });

  it("cancels the toolkit conversion when aborted while it runs", async () => {
    const outcome = await run(`
      const controller = new AbortController();
      return engine.exportItem(item, item.settings, (p) => { if (p > 0) controller.abort(); }, controller.signal);
    `);
    expect(outcome.error).toBe(MSG.toolkitCancelled);
  });

  it("cancels at once when the signal is already aborted as the conversion starts", async () => {
    const outcome = await run(`
      const { makeConversionRoad } = await import("/src/engine/conversion/road.ts");
      return makeConversionRoad()(item, item.settings, () => {}, AbortSignal.abort());
    `);
    expect(outcome.error).toBe(MSG.toolkitCancelled);
  });
});
