// The media engine in the real window (WebKitGTK, where AAC encodes): conversions of a 10 s
// 1080p H.264/AAC clip verified by the engine and then by ffprobe, with audio (which needs the
// start-up remedy for WebKit's AudioData copies) and with the requested video bitrate (which needs
// the web process extension's encoder timing).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot, startApp } from "./harness";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-engine-e2e-"));
  execFileSync(join(repoRoot, "tools/make-fixtures.sh"), ["--large", dir]);
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

type Probe = { streams: Array<Record<string, string | number>>; format: { duration: string } };

function ffprobe(file: string): Probe {
  return JSON.parse(
    execFileSync(
      "ffprobe",
      [
        "-v",
        "error",
        "-show_entries",
        "stream=codec_name,codec_type,width,height,sample_rate,channels:format=duration",
        "-of",
        "json",
        file,
      ],
      {
        encoding: "utf8",
      },
    ),
  );
}

/** Average video bitrate from the packets ffprobe reads (containers do not all state one). */
function videoBitrate(file: string): number {
  const { packets } = JSON.parse(
    execFileSync(
      "ffprobe",
      [
        "-v",
        "error",
        "-select_streams",
        "v:0",
        "-show_entries",
        "packet=size,pts_time,duration_time",
        "-of",
        "json",
        file,
      ],
      {
        encoding: "utf8",
        maxBuffer: 64 * 1024 * 1024,
      },
    ),
  ) as { packets: Array<{ size: string; pts_time: string; duration_time?: string }> };
  let bytes = 0;
  let end = 0;
  for (const packet of packets) {
    bytes += Number(packet.size);
    end = Math.max(end, Number(packet.pts_time) + (Number(packet.duration_time) || 0));
  }
  return (bytes * 8) / end;
}

interface Converted {
  path: string;
  report: {
    expectedDuration: number;
    output: { duration: number; tracks: Array<Record<string, unknown>> };
    decoded: Record<string, boolean>;
  };
}

let outputs = 0;
/** Converts the 1080p fixture, or with `source` "sample" the generated sample clip (made once). */
async function convert(job: Record<string, unknown>, source: "fixture" | "sample" = "fixture"): Promise<Converted> {
  const answer = await window.run<{ report: Converted["report"]; data: string }>(
    `const { convertWithToolkit } = await load("/src/engine/conversion/convert.ts");
     const { makeSyntheticClip } = await load("/src/engine/synthetic-clip.ts");
     const file = args[2] === "sample" ? await (window.__sampleClip ??= makeSyntheticClip()) : await fixture(args[0]);
     const { blob, report } = await convertWithToolkit(file, { start: 0, rotate: 0, mute: false, ...args[1] });
     return { report, data: await base64(blob) };`,
    [`/@fs${dir}/h264-aac-1080p-10s.mp4`, job, source],
  );
  const path = join(dir, `out-${++outputs}.${job.format}`);
  writeFileSync(path, Buffer.from(answer.data, "base64"));
  return { path, report: answer.report };
}

describe("start page", () => {
  it("puts the WebKit remedies in place before any media work", async () => {
    const app = await startApp();
    try {
      const state = await app.execute<Record<string, unknown>>(`return {
        origin: location.origin,
        audio: Object.getOwnPropertySymbols(AudioData.prototype).map(String),
        video: Object.getOwnPropertySymbols(VideoEncoder.prototype).map(String),
        timing: typeof window.__vantrelVideoTiming,
      };`);
      expect(state.origin).toBe("vantrel://localhost");
      expect(state.audio).toContain("Symbol(vantrel.audioCopyThroughIntegers)");
      expect(state.audio).toContain("Symbol(vantrel.audioCopyFromFirstFrame)");
      expect(state.video).toContain("Symbol(vantrel.videoEncoderTiming)");
      expect(state.timing).toBe("function");
    } finally {
      await app.stop();
    }
  });
});

describe("10 s 1080p H.264/AAC in the real window", () => {
  const cases = [
    ["mp4", { video: "h264", audio: "aac" }],
    ["webm", { video: "vp9", audio: "opus" }],
  ] as const;

  it.each(cases)("converts to 720p %s with audio, verified by the engine and by ffprobe", async (format, codecs) => {
    const { path, report } = await convert({
      format,
      width: 1280,
      height: 720,
      fit: "contain",
      videoBitrate: 2_500_000,
      audioBitrate: 128_000,
      audioSampleRate: 48_000,
    });
    expect(report.decoded).toEqual({ videoDecoded: true, audioDecoded: true });
    expect(Math.abs(report.output.duration - 10)).toBeLessThanOrEqual(0.15);
    const probe = ffprobe(path);
    const video = probe.streams.find((s) => s.codec_type === "video")!;
    const audio = probe.streams.find((s) => s.codec_type === "audio")!;
    expect(video).toMatchObject({ codec_name: codecs.video, width: 1280, height: 720 });
    expect(audio).toMatchObject({ codec_name: codecs.audio, channels: 2 });
    expect(Number(audio.sample_rate)).toBe(48_000);
    expect(Math.abs(Number(probe.format.duration) - 10)).toBeLessThanOrEqual(0.15);
  });

  it.each([
    ["m4a", "aac"],
    ["ogg", "opus"],
    ["wav", "pcm_s16le"],
  ] as const)("takes the sound alone as %s", async (format, codec) => {
    const { path, report } = await convert({
      format,
      audioBitrate: 96_000,
      audioChannels: 1,
      ...(format === "ogg" ? { audioSampleRate: 48_000 } : {}),
    });
    expect(report.decoded).toEqual({ videoDecoded: false, audioDecoded: true });
    const probe = ffprobe(path);
    expect(probe.streams).toHaveLength(1);
    expect(probe.streams[0]).toMatchObject({ codec_name: codec, channels: 1 });
    expect(Math.abs(Number(probe.format.duration) - 10)).toBeLessThanOrEqual(0.15);
  });

  it("makes the generated sample clip", async () => {
    const clip = await window.run<{
      name: string;
      probe: { inputFormat: string; duration: number; tracks: Array<Record<string, unknown>> };
    }>(
      `const { makeSyntheticClip } = await load("/src/engine/synthetic-clip.ts");
       const { probeMedia } = await load("/src/engine/probe.ts");
       const clip = await makeSyntheticClip();
       return { name: clip.name, probe: await probeMedia(clip) };`,
    );
    expect(clip.name).toBe("synthetic-av.webm");
    expect(clip.probe.inputFormat).toBe("WebM");
    expect(clip.probe.duration).toBeGreaterThanOrEqual(3);
    expect(clip.probe.duration).toBeLessThan(3.02);
    expect(clip.probe.tracks).toMatchObject([
      { type: "video", codec: "vp8" },
      { type: "audio", codec: "opus" },
    ]);
  });

  it("resizes to other proportions through the toolkit's own drawing", async () => {
    const { path, report } = await convert({
      format: "mp4",
      width: 640,
      height: 640,
      fit: "contain",
      videoBitrate: 1_000_000,
      mute: true,
    });
    expect(report.output.tracks[0]).toMatchObject({ width: 640, height: 640 });
    expect(ffprobe(path).streams[0]).toMatchObject({ codec_name: "h264", width: 640, height: 640 });
  });

  it("keeps conversions of the same source apart when they run together", async () => {
    const sizes = await window.run<Array<Record<string, unknown>>>(
      `const { convertWithToolkit } = await load("/src/engine/conversion/convert.ts");
       const file = await fixture(args[0]);
       const job = { format: "mp4", start: 0, end: 3, rotate: 0, mute: true, videoBitrate: 1000000 };
       const runs = await Promise.all([
         convertWithToolkit(file, { ...job, width: 1280, height: 720, fit: "contain" }),
         convertWithToolkit(file, { ...job, width: 1920, height: 1080, fit: "contain" }),
         convertWithToolkit(file, { ...job, width: 640, height: 360, fit: "contain" }),
       ]);
       return runs.map(({ report }) => report.output.tracks[0]);`,
      [`/@fs${dir}/h264-aac-1080p-10s.mp4`],
    );
    expect(sizes).toMatchObject([
      { width: 1280, height: 720 },
      { width: 1920, height: 1080 },
      { width: 640, height: 360 },
    ]);
  });

  const rates = cases.flatMap(([format]) => [500_000, 2_500_000, 8_000_000].map((rate) => [format, rate] as const));
  it.each(rates)("%s at %d b/s keeps the video bitrate within 15 percent of the request", async (format, rate) => {
    const { path } = await convert({
      format,
      width: 1280,
      height: 720,
      fit: "contain",
      videoBitrate: rate,
      mute: true,
    });
    const measured = videoBitrate(path);
    console.log(`${format} video bitrate: asked ${rate}, measured ${Math.round(measured)}`);
    expect(
      Math.abs(measured - rate) / rate,
      `${format} asked ${rate}, got ${Math.round(measured)}`,
    ).toBeLessThanOrEqual(0.15);
  });
});

// The sample's Opus track starts before 0 s, so a conversion trims its first decoded packet: an
// interleaved copy at a frame offset, which aborts the web process without the remedy. Its sound
// has to be made in codec-frame pieces too, or every packet carries the same time and the
// outputs keep a few milliseconds of it.
describe("the generated sample clip in the real window", () => {
  it.each([
    ["mp4", { width: 640, height: 360, fit: "contain", videoBitrate: 1_000_000 }, "aac"],
    ["webm", { width: 640, height: 360, fit: "contain", videoBitrate: 1_000_000, audioSampleRate: 48_000 }, "opus"],
    ["m4a", {}, "aac"],
    ["ogg", { audioSampleRate: 48_000 }, "opus"],
  ] as const)("converts to %s with the whole tone", async (format, options, codec) => {
    const { path, report } = await convert({ format, audioBitrate: 96_000, ...options }, "sample");
    expect(report.decoded.audioDecoded).toBe(true);
    const { streams } = JSON.parse(
      execFileSync(
        "ffprobe",
        [
          "-v",
          "error",
          "-select_streams",
          "a:0",
          "-count_packets",
          "-show_entries",
          "stream=codec_name,channels,nb_read_packets",
          "-of",
          "json",
          path,
        ],
        {
          encoding: "utf8",
        },
      ),
    ) as { streams: Array<{ codec_name: string; channels: number; nb_read_packets: string }> };
    expect(streams[0]).toMatchObject({ codec_name: codec, channels: 1 });
    // Three seconds of sound: about 141 AAC or 150 Opus packets, not a handful.
    expect(Number(streams[0]!.nb_read_packets)).toBeGreaterThan(130);
    expect(Math.abs(Number(ffprobe(path).format.duration) - 3)).toBeLessThanOrEqual(0.1);
  });
});
