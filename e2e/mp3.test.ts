// MP3 output in the real window: sources made here by sox and ffmpeg are exported through
// the engine's dispatcher as 128 kb/s 44.1 kHz stereo MP3 and checked by ffprobe and ffmpeg; the
// MP3 worker of the embedded build loads its LAME module from the window's own files.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "./harness";
import { openEngineWindow, type EngineWindow } from "./engine-window";
import { findEmbeddedScript } from "./embedded-files";

let dir: string;
let window: EngineWindow;

/** Runs a tool with its arguments written as one line (the paths here hold no spaces). */
const run = (tool: string, line: string) =>
  execFileSync(tool, line.split(" "), {
    encoding: "utf8",
    maxBuffer: 16 << 20,
  });

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "vantrel-mp3-e2e-"));
  const ff = "-hide_banner -loglevel error -y -nostdin";
  run("sox", `-n -r 44100 -c 2 -b 16 ${dir}/tone.wav synth 10 sine 440 sine 660`);
  // ffmpeg puts a LIST chunk before the samples.
  run("ffmpeg", `${ff} -f lavfi -i anoisesrc=color=pink:sample_rate=48000:duration=3 -ac 1 -c:a pcm_s16le ${dir}/noise.wav`);
  run(
    "ffmpeg",
    `${ff} -f lavfi -i sine=frequency=440:sample_rate=48000:duration=8 -ac 2 -c:a aac -b:a 128k ${dir}/tone.m4a`,
  );
  run(
    "ffmpeg",
    `${ff} -f lavfi -i testsrc2=size=320x180:rate=25:duration=6 -f lavfi -i sine=frequency=330:sample_rate=48000:duration=6 ` +
      `-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 -shortest ${dir}/clip.mp4`,
  );
  window = await openEngineWindow({ fixtures: dir });
});

afterAll(async () => {
  await window?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function probe(file: string) {
  const entries = "stream=codec_name,sample_rate,channels,bit_rate:format=duration:packet=size";
  const { streams, format, packets } = JSON.parse(
    run("ffprobe", `-v error -show_entries ${entries} -of json ${file}`),
  ) as {
    streams: Array<Record<string, string | number>>;
    format: { duration: string };
    packets: Array<{ size: string }>;
  };
  return {
    streams,
    duration: Number(format.duration),
    sizes: new Set(packets.map((p) => Number(p.size))),
  };
}

describe("MP3 export in the real window", () => {
  it.each([
    ["tone.wav", "a sox WAV", 10],
    ["tone.m4a", "an ffmpeg M4A (AAC, 48 kHz)", 8],
    ["clip.mp4", "the sound of an H.264/AAC video", 6],
  ])("%s: %s becomes a 128 kb/s 44.1 kHz stereo MP3 that plays", async (name, _what, seconds) => {
    const answer = await window.run<{
      data: string;
      progress: number[];
      type: string;
      duration: number;
    }>(
      `const { probeMedia } = await load("/src/engine/probe.ts");
       const { exportItem } = await load("/src/engine/export-item.ts");
       const file = await fixture(args[0]);
       const facts = await probeMedia(file);
       const video = facts.tracks.find((t) => t.type === "video");
       const sound = facts.tracks.find((t) => t.type === "audio");
       const item = { id: "mp3", name: file.name, file, kind: video ? "video" : "audio", inputFormat: facts.inputFormat,
         width: video ? video.width : 0, height: video ? video.height : 0, duration: facts.duration, audio: Boolean(sound),
         audioRate: sound.sampleRate, audioChannels: sound.channels, audioBitrate: sound.bitrate };
       const progress = [];
       const settings = { format: "mp3", start: 0, end: facts.duration, audioBitrate: 128000, audioSampleRate: 44100, audioChannels: 2 };
       const { blob } = await exportItem(item, settings, (p) => progress.push(p));
       const bytes = new Uint8Array(await blob.arrayBuffer());
       let text = "";
       for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode(...bytes.subarray(i, i + 32768));
       return { data: btoa(text), progress, type: blob.type, duration: facts.duration };`,
      [`/@fs${dir}/${name}`],
    );
    expect(answer.type).toBe("audio/mpeg");
    expect(answer.progress.at(-1)).toBe(1);
    expect(answer.progress.length).toBeGreaterThanOrEqual(Math.floor((seconds * 44_100) / 18_432));
    const out = join(dir, `${name}.mp3`);
    writeFileSync(out, Buffer.from(answer.data, "base64"));

    const { streams, duration, sizes } = probe(out);
    expect(streams).toEqual([
      {
        codec_name: "mp3",
        sample_rate: "44100",
        channels: 2,
        bit_rate: "128000",
      },
    ]);
    // Constant bitrate: every 128 kb/s frame at 44.1 kHz is 417 or 418 bytes (the padding byte).
    expect(
      [...sizes].every((size) => size === 417 || size === 418),
      `frame sizes ${[...sizes]}`,
    ).toBe(true);
    expect(Math.abs(duration - answer.duration)).toBeLessThanOrEqual(0.05);
    const decoded = spawnSync("ffmpeg", ["-v", "error", "-i", out, "-f", "null", "-"], { encoding: "utf8" });
    expect(decoded.status).toBe(0);
    expect(decoded.stderr).toBe("");
  });
});

describe("16-bit WAV sources read without the engine", () => {
  // The samples of a selection must be the ones the engine's decode and offline render give, bit
  // for bit, or the MP3 would change: whole files, selections between frames, halves of a frame
  // at both ends, an end beyond the source.
  it.each([
    ["tone.wav", 44_100, 0, 10],
    ["tone.wav", 44_100, 1 / 3, 7.123456],
    ["tone.wav", 44_100, 0.0000114, 10.02],
    ["tone.wav", 44_100, 2.0000113378, 9.9999886621],
    ["tone.wav", 44_100, 7.123456, 9.9999886621],
    ["tone.wav", 44_100, 9.99, 10.02],
    ["noise.wav", 48_000, 0.5, 2.99999],
    ["noise.wav", 48_000, 0.0000104, 3],
  ])("%s at %d Hz from %f to %f s", async (name, rate, start, end) => {
    const answer = await window.run<{ direct: boolean; frames: number; differing: number }>(
      `const { engineAudio, webAudio } = await load("/src/engine/mp3/web-audio.ts");
       const [name, rate, start, end] = args;
       const file = await fixture(name);
       const read = await webAudio.decode(file, rate);
       const decoded = await engineAudio.decode(file, rate);
       const length = end - start;
       const request = { channels: decoded.numberOfChannels, frames: Math.ceil(length * rate), rate, start, length };
       const mine = await webAudio.render(read, request);
       const engine = await engineAudio.render(decoded, request);
       let differing = 0;
       for (let c = 0; c < request.channels; c++) {
         const a = new Uint32Array(mine.getChannelData(c).buffer);
         const b = new Uint32Array(engine.getChannelData(c).buffer);
         if (a.length !== b.length) differing += Math.max(a.length, b.length);
         for (let i = 0; i < Math.min(a.length, b.length); i++) if (a[i] !== b[i]) differing++;
       }
       return { direct: !(read instanceof AudioBuffer), frames: request.frames, differing };`,
      [`/@fs${dir}/${name}`, rate, start, end],
    );
    expect(answer.direct, "read without the engine").toBe(true);
    expect(answer.differing, `of ${answer.frames} frames`).toBe(0);
  });
});

describe("the embedded MP3 worker", () => {
  it("loads LAME from the window's own files under its security policy and encodes", async () => {
    const app = await startApp();
    try {
      const path = await findEmbeddedScript(app, "MP3 encoder could not load.", /worker/);
      expect(path).toMatch(/^\/assets\/.+\.js$/);
      const answer = await app.executeAsync<{ progress: number; head: number[]; size: number } | { failed: string }>(
        `const done = arguments[arguments.length - 1];
         const worker = new Worker(arguments[0], { type: "module" });
         const left = new Float32Array(44100).map((_, i) => Math.sin(i / 10) / 2);
         let progress = 0;
         worker.onmessage = ({ data }) => {
           if ("progress" in data) { progress++; return; }
           worker.terminate();
           if ("error" in data) done({ failed: data.error });
           else done({ progress, head: [...new Uint8Array(data.bytes, 0, 2)], size: data.bytes.byteLength });
         };
         worker.onerror = (e) => done({ failed: String(e.message) });
         worker.postMessage({ rate: 44100, bitrate: 64, channels: [left.buffer] }, [left.buffer]);`,
        [path],
      );
      expect(answer).toMatchObject({ progress: 3, head: [0xff, 0xfb] });
      // One second at 64 kb/s: about 8 kB.
      expect((answer as { size: number }).size).toBeGreaterThan(7_000);
    } finally {
      await app.stop();
    }
  });
});
