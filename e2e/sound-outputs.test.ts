// Sound outputs in the real window keep their sources' timing and tags: sweeps made at test time
// by sox (and from them MP3s by lame and Ogg Vorbis and Opus files by ffmpeg, one MP3 with tags and a
// cover made by ImageMagick) are exported through the engine's dispatcher to every sound format.
// ffmpeg decodes source and output again for a cross-correlation (a sweep has one sharp peak)
// and a length check; ffprobe reads the tags.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEngineWindow, type EngineWindow } from "./engine-window";

const TAGS = { title: "東京の夏", artist: "Été à Paris", album: "Ünter" };

let dir: string;
let window: EngineWindow;

// lame reads its tag texts in the locale's character set: without a UTF-8 locale it drops them.
const run = (command: string, args: string[]) =>
  execFileSync(command, args, {
    cwd: dir,
    stdio: ["ignore", "pipe", "pipe"],
    maxBuffer: 64 << 20,
    env: { ...process.env, LC_ALL: "C.UTF-8" },
  });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-sound-outputs-"));
  run("sox", [
    "-n",
    "-r",
    "44100",
    "-c",
    "2",
    "-b",
    "16",
    "sweep.wav",
    "synth",
    "2.5",
    "sine",
    "150-6000",
    "gain",
    "-6",
  ]);
  run("lame", ["--quiet", "-b", "160", "sweep.wav", "sweep.mp3"]);
  run("ffmpeg", [
    "-v",
    "error",
    "-i",
    "sweep.wav",
    "-c:a",
    "libvorbis",
    "-q:a",
    "5",
    "sweep.ogg",
  ]);
  run("ffmpeg", [
    "-v",
    "error",
    "-i",
    "sweep.wav",
    "-c:a",
    "libopus",
    "-b:a",
    "128k",
    "sweep-opus.ogg",
  ]);
  run("convert", ["-size", "64x64", "gradient:red-blue", "cover.png"]);
  run("lame", [
    "--quiet",
    "-b",
    "128",
    "--tt",
    TAGS.title,
    "--ta",
    TAGS.artist,
    "--tl",
    TAGS.album,
    "--ti",
    "cover.png",
    "sweep.wav",
    "tagged.mp3",
  ]);
  run("sox", [
    "-n",
    "-r",
    "11025",
    "-c",
    "1",
    "-b",
    "16",
    "short-11025.wav",
    "synth",
    "0.3",
    "sine",
    "150-4000",
    "gain",
    "-6",
  ]);
  run("sox", [
    "-n",
    "-r",
    "96000",
    "-c",
    "2",
    "-b",
    "16",
    "long-96000.wav",
    "synth",
    "8",
    "sine",
    "150-6000",
    "gain",
    "-6",
  ]);
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/** Exports `source` to `format` with the settings that a new item of it gets and `patch`; the output's path. */
async function exportTo(
  source: string,
  format: string,
  patch: Record<string, unknown>,
): Promise<string> {
  const answer = await window.run<{ data: string }>(
    `const { probeMedia } = await load("/src/engine/probe.ts");
     const { exportItem } = await load("/src/engine/export-item.ts");
     const { audioSettings, newItem } = await load("/src/model/defaults.ts");
     const file = await fixture(args[0]);
     const facts = await probeMedia(file);
     const sound = facts.tracks.find((t) => t.type === "audio");
     const item = newItem({ id: "sound", name: file.name, file, kind: "audio", inputFormat: facts.inputFormat,
       width: 0, height: 0, duration: facts.duration, audio: true, preview: "", settings: audioSettings(facts.duration),
       audioRate: sound.sampleRate, audioChannels: sound.channels, audioBitrate: sound.bitrate });
     const { blob } = await exportItem(item, { ...item.settings, format: args[1], ...args[2] }, () => {});
     return { data: await base64(blob) };`,
    [`/@fs${dir}/${source}`, format, patch],
    90_000,
  );
  const path = join(dir, `${source}.${format}`);
  writeFileSync(path, Buffer.from(answer.data, "base64"));
  return path;
}

const RATE = 48_000;

/** The file's sound as ffmpeg decodes it (gapless trimming, pre-skip and edit lists applied), mono at 48 kHz. */
function decoded(path: string): Float32Array {
  const raw = run("ffmpeg", [
    "-v",
    "error",
    "-i",
    path,
    "-ac",
    "1",
    "-ar",
    String(RATE),
    "-f",
    "f32le",
    "-",
  ]);
  return new Float32Array(
    raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength),
  );
}

/**
 * The shift of `output` against `source` in samples (positive: the output is late) with the best
 * normalised correlation over the first second, within ±`maxLag`.
 */
function bestLag(
  source: Float32Array,
  output: Float32Array,
  maxLag: number,
): { lag: number; score: number } {
  const length = Math.min(source.length, output.length, RATE);
  let best = { lag: 0, score: -Infinity };
  for (let lag = -maxLag; lag <= maxLag; lag++) {
    let sum = 0;
    let a2 = 0;
    let b2 = 0;
    for (
      let i = Math.max(0, -lag);
      i < length && i + lag < output.length;
      i++
    ) {
      const a = source[i]!;
      const b = output[i + lag]!;
      sum += a * b;
      a2 += a * a;
      b2 += b * b;
    }
    const score = sum / Math.sqrt(a2 * b2 || 1);
    if (score > best.score) best = { lag, score };
  }
  return best;
}

function probeFacts(path: string) {
  const { streams, format } = JSON.parse(
    run("ffprobe", [
      "-v",
      "error",
      "-select_streams",
      "a:0",
      "-show_entries",
      "stream=sample_rate:format=duration,start_time",
      "-of",
      "json",
      path,
    ]).toString(),
  ) as {
    streams: Array<{ sample_rate: string }>;
    format: { duration: string; start_time: string };
  };
  return {
    rate: Number(streams[0]!.sample_rate),
    duration: Number(format.duration),
    start: Number(format.start_time),
  };
}

/** Seconds of one codec frame of the output. */
function frameSeconds(format: string, rate: number): number {
  switch (format) {
    case "mp3":
      return (rate >= 32_000 ? 1_152 : 576) / rate;
    case "m4a":
      return 1_024 / rate;
    case "ogg":
      return 0.02;
    default:
      return 2 / RATE;
  }
}

const FORMATS = ["wav", "m4a", "ogg", "mp3"] as const;
type Case = readonly [
  source: string,
  format: string,
  patch: Record<string, unknown>,
];
const bySource = (source: string): Case[] =>
  FORMATS.map((format) => [source, format, {}] as const);
const cases: Case[] = [
  ...bySource("sweep.wav"),
  ...bySource("sweep.mp3"),
  ...bySource("sweep-opus.ogg"),
  ...bySource("sweep.ogg"),
  // 11,025 Hz keeps its rate, which allows at most 160 kb/s (the WAV's own rate would choose 192).
  ["short-11025.wav", "mp3", { audioBitrate: 64_000 }],
  // 96 kHz becomes 48 kHz.
  ["long-96000.wav", "mp3", {}],
];

async function checkAlignment(
  source: string,
  format: string,
  patch: Record<string, unknown>,
) {
  const out = await exportTo(source, format, patch);
  const reference = decoded(join(dir, source));
  const sound = decoded(out);
  const facts = probeFacts(out);
  const frame = frameSeconds(format, facts.rate);

  // 50 ms: beyond an MP3's delay of 1,105 samples at 44.1 kHz and an Opus pre-skip.
  const { lag, score } = bestLag(reference, sound, RATE / 20);
  expect(score, "correlation of the sweeps").toBeGreaterThan(0.8);
  expect(
    Math.abs(lag) / RATE,
    `output shifted by ${lag} samples`,
  ).toBeLessThanOrEqual(0.001);
  const length = reference.length / RATE;
  expect(
    Math.abs(sound.length / RATE - length),
    `${sound.length} samples for ${reference.length}`,
  ).toBeLessThanOrEqual(frame);
  if (format === "mp3") {
    // ffprobe (FFmpeg 5.1) counts whole frames from the first decoded sample on and gives the
    // encoder's delay as the start; the sound it keeps runs from there.
    expect(Math.abs(facts.duration - facts.start - length)).toBeLessThanOrEqual(
      frame,
    );
  }
}

const TITLE =
  "%s as %s lines up within 1 ms and lasts as long within one codec frame";

describe("sound outputs against their sources", () => {
  it.each(cases)(TITLE, checkAlignment);
});

describe("tags of an MP3 source", () => {
  it.each(FORMATS)("as %s keep its title, artist and album", async (format) => {
    const out = await exportTo("tagged.mp3", format, {});
    const facts = JSON.parse(
      run("ffprobe", [
        "-v",
        "error",
        "-show_entries",
        "format_tags:stream_tags:stream=codec_type:stream_disposition=attached_pic",
        "-of",
        "json",
        out,
      ]).toString(),
    ) as {
      format: { tags?: Record<string, string> };
      streams: Array<{
        codec_type: string;
        tags?: Record<string, string>;
        disposition?: { attached_pic: number };
      }>;
    };
    // Ogg keeps its comments with the stream (in capitals), the other containers with the file.
    const tags = Object.fromEntries(
      Object.entries({
        ...facts.format.tags,
        ...facts.streams.find((s) => s.codec_type === "audio")?.tags,
      }).map(([key, value]) => [key.toLowerCase(), value]),
    );
    expect({
      title: tags.title,
      artist: tags.artist,
      album: tags.album,
    }).toEqual(TAGS);
    if (format === "mp3") {
      expect(
        facts.streams.filter(
          (s) => s.codec_type === "video" && s.disposition?.attached_pic === 1,
        ),
      ).toHaveLength(1);
      const cover = run("ffmpeg", [
        "-v",
        "error",
        "-i",
        out,
        "-map",
        "0:v",
        "-c",
        "copy",
        "-f",
        "image2pipe",
        "-",
      ]);
      expect(cover.equals(readFileSync(join(dir, "cover.png")))).toBe(true);
    }
  });
});
