// Layers in the real window (WebKitGTK, where AAC encodes): a 10 s 720p clip with a text layer, a
// PNG logo anchored top-right, an SRT file and a music layer exported to MP4, opened by ffprobe,
// its frames read by ffmpeg inside and outside each layer's window, and its loudness compared
// where the music plays and where it does not.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openEngineWindow, type EngineWindow } from "./engine-window";

let dir: string;
let window: EngineWindow;
let output: string;

const run = (command: string, args: string[]) => execFileSync(command, args, { maxBuffer: 64 * 1024 * 1024 });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-layers-e2e-"));
  // A flat grey 720p clip with a quiet tone, a red 200×100 logo, a louder music tone and one cue.
  run("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "color=c=0x404040:s=1280x720:r=30:d=10",
    "-f",
    "lavfi",
    "-i",
    "sine=f=440:d=10",
    "-af",
    "volume=0.1",
    "-c:v",
    "libx264",
    "-pix_fmt",
    "yuv420p",
    "-c:a",
    "aac",
    "-ac",
    "2",
    "-shortest",
    join(dir, "clip.mp4"),
  ]);
  run("convert", ["-size", "200x100", "xc:#ff0000", join(dir, "logo.png")]);
  run("sox", ["-n", "-r", "48000", "-c", "2", join(dir, "music.wav"), "synth", "3", "sine", "880", "vol", "0.5"]);
  writeFileSync(join(dir, "cues.srt"), "1\n00:00:07,000 --> 00:00:09,000\nSubtitle line\n");
  window = await openEngineWindow({ fixtures: dir });

  const answer = await window.run<{ data: string }>(
    `const { exportItem } = await load("/src/engine/export-item.ts");
     const { parseSubtitles } = await load("/src/engine/layers/index.ts");
     const [clip, logo, music, cues] = await Promise.all(["clip.mp4", "logo.png", "music.wav", "cues.srt"].map((name) => fixture(args[0] + name)));
     const item = { kind: "video", inputFormat: "MP4", file: clip, width: 1280, height: 720, duration: 10, cursor: 0, audio: true, audioRate: 48000, audioChannels: 2 };
     const base = (id, start, end) => ({ id, enabled: true, name: id, start, end, x: 50, y: 50, opacity: 1 });
     const layers = [
       { ...base("text", 1, 3), kind: "text", anchor: "middle-center", padding: 5, text: "Hello", size: 20, color: "#ffffff", shadow: false, outline: false, memeCaption: false },
       { ...base("logo", 5, 10), kind: "image", anchor: "top-right", padding: 5, width: 25, file: logo },
       { ...base("subtitles", 0, 10), kind: "subtitles", anchor: "bottom-center", padding: 5, cues: parseSubtitles(await cues.text()), size: 8, color: "#ffffff", shadow: false },
       { id: "music", enabled: true, name: "music.wav", start: 4, end: 6, kind: "audio", file: music, gain: 1, mode: "mix", offset: 0 },
     ];
     const result = await exportItem(item, { format: "mp4", start: 0, end: 10, resizeMode: "original", layers });
     return { data: await base64(result.blob) };`,
    [`/@fs${dir}/`],
    170_000,
  );
  output = join(dir, "layered.mp4");
  writeFileSync(output, Buffer.from(answer.data, "base64"));
}, 180_000);

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/** The brightest red and green of a frame region at a time, read by ffmpeg. */
function region(time: number, x: number, y: number, width: number, height: number) {
  const rgb = run("ffmpeg", [
    "-v",
    "error",
    "-ss",
    String(time),
    "-i",
    output,
    "-frames:v",
    "1",
    "-vf",
    `crop=${width}:${height}:${x}:${y}`,
    "-f",
    "rawvideo",
    "-pix_fmt",
    "rgb24",
    "-",
  ]);
  let red = 0;
  let green = 0;
  for (let i = 0; i < rgb.length; i += 3) {
    red = Math.max(red, rgb[i]);
    green = Math.max(green, rgb[i + 1]);
  }
  return { red, green };
}

/** RMS level in dB of the output's sound from `from` for `seconds`, from ffmpeg's astats report. */
function loudness(from: number, seconds: number): number {
  const { stderr } = spawnSync(
    "ffmpeg",
    [
      "-v",
      "info",
      "-ss",
      String(from),
      "-t",
      String(seconds),
      "-i",
      output,
      "-vn",
      "-af",
      "astats=measure_overall=RMS_level:measure_perchannel=none",
      "-f",
      "null",
      "-",
    ],
    { encoding: "utf8" },
  );
  const level = /RMS level dB: (-?[\d.]+)/.exec(stderr);
  if (!level) throw new Error("no RMS level in ffmpeg's report");
  return Number(level[1]);
}

describe("a layered 720p MP4 in the real window", () => {
  it("has one video and one audio track of the asked length", () => {
    const probe = JSON.parse(
      run("ffprobe", [
        "-v",
        "error",
        "-show_entries",
        "stream=codec_type,width,height:format=duration",
        "-of",
        "json",
        output,
      ]).toString(),
    );
    expect(probe.streams.map((s: { codec_type: string }) => s.codec_type).sort()).toEqual(["audio", "video"]);
    expect(probe.streams.find((s: { codec_type: string }) => s.codec_type === "video")).toMatchObject({
      width: 1280,
      height: 720,
    });
    expect(Math.abs(Number(probe.format.duration) - 10)).toBeLessThan(0.15);
  });

  it.each([
    // text in the middle, 1 s to 3 s: white
    ["text", 2, 4, [440, 300, 400, 120] as const, (c: { red: number; green: number }) => c.green > 200],
    // logo top-right from 5 s: 320×160 red, 64 px from the right and 36 px from the top
    [
      "logo",
      6,
      2,
      [1280 - 64 - 300, 46, 280, 140] as const,
      (c: { red: number; green: number }) => c.red > 200 && c.green < 100,
    ],
    // the cue from 7 s to 9 s at the bottom
    ["subtitles", 8, 6, [340, 600, 600, 84] as const, (c: { red: number; green: number }) => c.green > 200],
  ])("the %s layer shows only inside its window", (_, inside, outside, [x, y, w, h], shows) => {
    expect(shows(region(inside, x, y, w, h))).toBe(true);
    expect(shows(region(outside, x, y, w, h))).toBe(false);
  });

  it("is louder where the music layer plays", () => {
    expect(loudness(4.2, 1.6)).toBeGreaterThan(loudness(1.2, 1.6) + 6);
  });
});
