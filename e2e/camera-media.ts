// Media of the kind cameras and phones write, made at test time with Debian's ffmpeg, and the
// ffprobe / ImageMagick readings the camera checks compare with.
import { execFileSync } from "node:child_process";
import { join } from "node:path";

const ffmpeg = (args: string[]) =>
  execFileSync("ffmpeg", ["-v", "error", "-y", ...args], {
    stdio: ["ignore", "ignore", "pipe"],
  });

export const CAMERA = {
  name: "Camera 1080p.mp4",
  seconds: 12,
  rate: 30000 / 1001,
} as const;
export const PHONE = { name: "Phone portrait.mp4", seconds: 6 } as const;
export const TITLED = { name: "Titled 1080p.mp4", titleSeconds: 3 } as const;

/**
 * A 12 s 1080p H.264 High clip at 29.97 fps with B-frames and a 250-frame GOP and 44.1 kHz AAC,
 * as a camera writes it; and a 6 s HEVC phone clip stored 1920 × 1080 with a 90° rotation
 * matrix, shown 1080 × 1920 (the rotation goes in by a stream copy: ffmpeg 5.1 writes the matrix
 * from the `rotate` tag only then).
 */
export function makeCameraMedia(dir: string): void {
  ffmpeg([
    ...["-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30000/1001"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"],
    ...["-t", String(CAMERA.seconds), "-pix_fmt", "yuv420p"],
    ...[
      "-c:v",
      "libx264",
      "-profile:v",
      "high",
      "-preset",
      "veryfast",
      "-b:v",
      "8M",
      "-g",
      "250",
      "-bf",
      "3",
    ],
    ...["-c:a", "aac", "-b:a", "128k", "-ac", "2"],
    join(dir, CAMERA.name),
  ]);
  const stored = join(dir, "phone-stored.mp4");
  ffmpeg([
    ...["-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30"],
    ...["-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000"],
    ...["-t", String(PHONE.seconds), "-pix_fmt", "yuv420p"],
    ...[
      "-c:v",
      "libx265",
      "-preset",
      "ultrafast",
      "-x265-params",
      "log-level=error",
      "-tag:v",
      "hvc1",
    ],
    ...["-c:a", "aac", "-b:a", "128k"],
    stored,
  ]);
  ffmpeg([
    "-i",
    stored,
    "-c",
    "copy",
    "-metadata:s:v:0",
    "rotate=90",
    join(dir, PHONE.name),
  ]);
}

/** A 9 s 1080p clip whose first 3 s are a still title card (one flat colour), then testsrc2. */
export function makeTitledClip(dir: string): void {
  ffmpeg([
    ...[
      "-f",
      "lavfi",
      "-i",
      `color=c=0x3060a0:s=1920x1080:r=30:d=${TITLED.titleSeconds}`,
    ],
    ...["-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=6"],
    ...[
      "-filter_complex",
      "[0:v][1:v]concat=n=2:v=1[v]",
      "-map",
      "[v]",
      "-pix_fmt",
      "yuv420p",
    ],
    ...["-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-g", "250"],
    join(dir, TITLED.name),
  ]);
}

export function probeJson<T>(file: string, entries: string, stream = "v:0"): T {
  return JSON.parse(
    execFileSync(
      "ffprobe",
      [
        "-v",
        "error",
        "-select_streams",
        stream,
        "-show_entries",
        entries,
        "-of",
        "json",
        file,
      ],
      {
        encoding: "utf8",
        maxBuffer: 64 * 1024 * 1024,
      },
    ),
  ) as T;
}

/** The video's length and average bitrate from its packets (containers do not all state one). */
export function videoPackets(file: string): {
  seconds: number;
  bitrate: number;
  count: number;
  firstPts: number[];
} {
  const { packets } = probeJson<{
    packets: Array<{ size: string; pts_time: string; duration_time?: string }>;
  }>(file, "packet=size,pts_time,duration_time");
  let bytes = 0;
  let end = 0;
  for (const packet of packets) {
    bytes += Number(packet.size);
    end = Math.max(
      end,
      Number(packet.pts_time) + (Number(packet.duration_time) || 0),
    );
  }
  const firstPts = packets
    .map((p) => Number(p.pts_time))
    .sort((a, b) => a - b)
    .slice(0, 3);
  return {
    seconds: end,
    bitrate: (bytes * 8) / end,
    count: packets.length,
    firstPts,
  };
}

/** One frame as a PNG: the first of `file`, or ffmpeg's frame at `seconds` (an accurate seek). */
export function frameAt(file: string, out: string, seconds = 0): string {
  ffmpeg(["-ss", String(seconds), "-i", file, "-frames:v", "1", out]);
  return out;
}

/** ImageMagick's normalised root-mean-square difference of two images of the same size (0–1). */
export function rmse(a: string, b: string): number {
  let text: string;
  try {
    text = execFileSync("compare", ["-metric", "RMSE", a, b, "null:"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "pipe"],
    });
  } catch (error) {
    // compare exits with 1 when the images differ; the metric is on its standard error.
    text = String((error as { stderr?: Buffer | string }).stderr ?? "");
  }
  const match = /\(([\d.e-]+)\)/.exec(text);
  if (!match) throw new Error(`no RMSE in: ${text}`);
  return Number(match[1]);
}
