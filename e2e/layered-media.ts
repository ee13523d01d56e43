// The media of the layered-export tests and the reading of their output with ffmpeg: the colours
// of a frame region at a time, and the loudness of a stretch of its sound.
import { execFileSync, spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

/**
 * Writes into `dir`: clip.mp4, a flat grey 10 s 1280 × 720 clip with a quiet 440 Hz tone (ffmpeg);
 * logo.png, a red 200 × 100 PNG (ImageMagick); music.wav, 3 s of a louder 880 Hz stereo tone
 * (sox); cues.srt, one cue from 7 s to 9 s.
 */
export function makeLayerMedia(dir: string): void {
  execFileSync("ffmpeg", [
    ...["-v", "error", "-f", "lavfi", "-i", "color=c=0x404040:s=1280x720:r=30:d=10"],
    ...["-f", "lavfi", "-i", "sine=f=440:d=10", "-af", "volume=0.1"],
    ...["-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest", join(dir, "clip.mp4")],
  ]);
  execFileSync("convert", ["-size", "200x100", "xc:#ff0000", join(dir, "logo.png")]);
  execFileSync("sox", [
    "-n",
    "-r",
    "48000",
    "-c",
    "2",
    join(dir, "music.wav"),
    "synth",
    "3",
    "sine",
    "880",
    "vol",
    "0.5",
  ]);
  writeFileSync(join(dir, "cues.srt"), "1\n00:00:07,000 --> 00:00:09,000\nSubtitle line\n");
}

/** The brightest red and green of a frame region at a time. */
export function regionColours(file: string, time: number, [x, y, width, height]: readonly number[]) {
  const rgb = execFileSync(
    "ffmpeg",
    [
      ...["-v", "error", "-ss", String(time), "-i", file, "-frames:v", "1"],
      ...["-vf", `crop=${width}:${height}:${x}:${y}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
    ],
    { maxBuffer: 64 * 1024 * 1024 },
  );
  let red = 0;
  let green = 0;
  for (let i = 0; i < rgb.length; i += 3) {
    red = Math.max(red, rgb[i]!);
    green = Math.max(green, rgb[i + 1]!);
  }
  return { red, green };
}

/** RMS level in dB of the sound from `from` for `seconds`, from ffmpeg's astats report. */
export function loudness(file: string, from: number, seconds: number): number {
  const { stderr } = spawnSync(
    "ffmpeg",
    [
      ...["-v", "info", "-ss", String(from), "-t", String(seconds), "-i", file, "-vn"],
      ...["-af", "astats=measure_overall=RMS_level:measure_perchannel=none", "-f", "null", "-"],
    ],
    { encoding: "utf8" },
  );
  const level = /RMS level dB: (-?[\d.]+)/.exec(stderr);
  if (!level) throw new Error("no RMS level in ffmpeg's report");
  return Number(level[1]);
}

/** Stream kinds, the video size and the duration, from ffprobe. */
export function probeStreams(file: string) {
  const probe = JSON.parse(
    execFileSync("ffprobe", [
      ...["-v", "error", "-show_entries", "stream=codec_type,width,height:format=duration", "-of", "json", file],
    ]).toString(),
  ) as {
    streams: Array<{ codec_type: string; width?: number; height?: number }>;
    format: { duration: string };
  };
  const video = probe.streams.find((stream) => stream.codec_type === "video");
  return {
    kinds: probe.streams.map((stream) => stream.codec_type).sort(),
    width: video?.width,
    height: video?.height,
    duration: Number(probe.format.duration),
  };
}

export type Colours = ReturnType<typeof regionColours>;
/** Where each layer of the layered tests shows on a 1280 × 720 frame, and how it looks there. */
export const LAYER_LOOKS = {
  // white text in the middle
  text: { region: [440, 300, 400, 120], shows: (c: Colours) => c.green > 200 },
  // the 320 × 160 red logo, 64 px from the right and 36 px from the top
  logo: {
    region: [1280 - 64 - 300, 46, 280, 140],
    shows: (c: Colours) => c.red > 200 && c.green < 100,
  },
  // the white cue at the bottom
  subtitles: {
    region: [340, 600, 600, 84],
    shows: (c: Colours) => c.green > 200,
  },
} as const;
