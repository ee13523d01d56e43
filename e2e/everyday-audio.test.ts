// Everyday sound files in the real window (WebKitGTK): MP3s made by lame and short WAVs made by
// sox, all made at test time, converted by the engine and measured again by ffprobe.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;

const run = (command: string, args: string[]) =>
  execFileSync(command, args, { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-everyday-audio-"));
  // Ten seconds of a chord; lame adds its Info (CBR) or Xing (VBR) frame, ID3v2 tags with a
  // non-ASCII title, and its own encoder delay and padding.
  run("sox", ["-n", "-r", "44100", "-c", "2", "chord-44100.wav", "synth", "10", "sine", "440", "sine", "554"]);
  run("sox", ["-n", "-r", "48000", "-c", "2", "chord-48000.wav", "synth", "10", "sine", "330", "sine", "415"]);
  for (const rate of ["44100", "48000"]) {
    run("lame", [
      "--quiet",
      "-b",
      "192",
      "--add-id3v2",
      "--tt",
      "Été à Paris",
      "--ta",
      "Vantrel",
      `chord-${rate}.wav`,
      `cbr-${rate}.mp3`,
    ]);
    run("lame", ["--quiet", "-V", "2", "--add-id3v2", "--tt", "東京", `chord-${rate}.wav`, `vbr-${rate}.mp3`]);
  }
  for (const rate of ["11025", "22050", "48000"]) {
    run("sox", ["-n", "-r", rate, "-c", "1", "-b", "16", `short-${rate}.wav`, "synth", "0.3", "sine", "660"]);
  }
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function ffprobeDuration(file: string): number {
  return Number(
    execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file], {
      encoding: "utf8",
    }),
  );
}

interface Converted {
  path: string;
  report: { expectedDuration: number; output: { duration: number } };
}

let outputs = 0;
async function convert(source: string, job: Record<string, unknown>): Promise<Converted> {
  const answer = await window.run<{ report: Converted["report"]; data: string }>(
    `const { convertWithToolkit } = await load("/src/engine/conversion/convert.ts");
     const file = await fixture(args[0]);
     const { blob, report } = await convertWithToolkit(file, { start: 0, rotate: 0, mute: false, ...args[1] });
     return { report, data: await base64(blob) };`,
    [`/@fs${dir}/${source}`, job],
  );
  const path = join(dir, `out-${++outputs}.${job.format}`);
  writeFileSync(path, Buffer.from(answer.data, "base64"));
  return { path, report: answer.report };
}

// What each output format asks of the conversion (Ogg is always made at 48 kHz).
const FORMATS = {
  wav: {},
  m4a: { audioBitrate: 128_000 },
  ogg: { audioBitrate: 128_000, audioSampleRate: 48_000 },
} as const;

describe("MP3 sources made by lame", () => {
  const cases = ["cbr-44100.mp3", "vbr-44100.mp3", "cbr-48000.mp3", "vbr-48000.mp3"].flatMap((source) =>
    (Object.keys(FORMATS) as Array<keyof typeof FORMATS>).map((format) => [source, format] as const),
  );
  it.each(cases)("%s converts to %s and lasts 10 s", async (source, format) => {
    const { path, report } = await convert(source, { format, ...FORMATS[format] });
    expect(Math.abs(report.expectedDuration - 10)).toBeLessThanOrEqual(0.05);
    expect(Math.abs(ffprobeDuration(path) - 10)).toBeLessThanOrEqual(0.05);
  });
});

describe("short WAVs made by sox", () => {
  const cases = ["11025", "22050", "48000"].flatMap((rate) =>
    (["m4a", "ogg"] as const).map((format) => [rate, format] as const),
  );
  it.each(cases)("0.3 s at %s Hz converts to %s and lasts 0.3 s", async (rate, format) => {
    const { path, report } = await convert(`short-${rate}.wav`, { format, ...FORMATS[format] });
    // Within one codec frame: 1024 samples of AAC at the output's rate, 20 ms of Opus.
    const frame = format === "m4a" ? 1024 / Number(rate) : 0.02;
    expect(Math.abs(report.output.duration - 0.3)).toBeLessThanOrEqual(frame);
    expect(Math.abs(ffprobeDuration(path) - 0.3)).toBeLessThanOrEqual(frame);
  });
});

// The file editor plays sources through an audio element; this machine has no sound device, so
// GStreamer's automatic sink falls back to a fake one. Playback must still run (muted: the
// window allows sound only after a user gesture).
describe("the audio element without a sound device", () => {
  it.each(["cbr-44100.mp3", "short-48000.wav"])("plays %s from an object URL", async (source) => {
    const played = await window.run<{ duration: number; time: number; error: number | null }>(
      `const file = await fixture(args[0]);
       const audio = document.createElement("audio");
       audio.controls = true;
       audio.muted = true;
       audio.src = URL.createObjectURL(file);
       document.body.append(audio);
       try {
         await audio.play();
         await new Promise((resolve) => setTimeout(resolve, 1000));
         return { duration: audio.duration, time: audio.currentTime, error: audio.error && audio.error.code };
       } finally {
         audio.pause();
         audio.remove();
         URL.revokeObjectURL(audio.src);
       }`,
      [`/@fs${dir}/${source}`],
    );
    expect(played.error).toBeNull();
    expect(played.duration).toBeGreaterThan(0.25);
    expect(played.time).toBeGreaterThan(0.2);
  });
});
