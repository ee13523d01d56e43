import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openEnginePage, type EngineWindow } from "../testing/engine-page.ts";
import { isWebKitEngine } from "./index.ts";

// Chromium has neither defect; the remedies are installed here on purpose to check that they
// give exactly what the engine's own copies and encoders give.
let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("same-type AudioData copies through integers", () => {
  it("gives the samples of the engine's own copy, in every layout and range", async () => {
    const result = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { installAudioCopyFix, audioCopyFixInstalled } = await w.load("/src/engine/webkit-fixes/audio-copy.ts");
      const original = AudioData.prototype.copyTo;
      const frames = 480;
      const planar = new Float32Array(frames * 2);
      for (let i = 0; i < planar.length; i++) planar[i] = Math.sin(i / 7) * 0.9 - (i % 11) / 100;
      const make = (format: AudioSampleFormat, data: BufferSource) =>
        new AudioData({ format, sampleRate: 48000, numberOfFrames: frames, numberOfChannels: 2, timestamp: 0, data });
      const interleaved = new Float32Array(frames * 2);
      for (let i = 0; i < frames; i++) {
        interleaved[2 * i] = planar[i]!;
        interleaved[2 * i + 1] = planar[frames + i]!;
      }
      const cases: Array<[string, () => AudioData, AudioDataCopyToOptions]> = [
        ["planar, own format", () => make("f32-planar", planar), { planeIndex: 1 }],
        ["planar, same type asked", () => make("f32-planar", planar), { planeIndex: 0, format: "f32-planar" }],
        ["planar to interleaved", () => make("f32-planar", planar), { planeIndex: 0, format: "f32" }],
        ["interleaved, own format", () => make("f32", interleaved), { planeIndex: 0 }],
        ["interleaved to planar", () => make("f32", interleaved), { planeIndex: 1, format: "f32-planar" }],
        ["offset and count", () => make("f32-planar", planar), { planeIndex: 1, frameOffset: 100, frameCount: 50 }],
        ["to s16 (engine path)", () => make("f32-planar", planar), { planeIndex: 0, format: "s16-planar" }],
      ];
      const expected = cases.map(([, data, options]) => {
        const audio = data();
        const out = new Uint8Array(audio.allocationSize(options));
        original.call(audio, out, options);
        audio.close();
        return out;
      });
      const installed = installAudioCopyFix();
      const patched = AudioData.prototype.copyTo !== original;
      const maxError = cases.map(([name, data, options], i) => {
        const audio = data();
        const out = new Uint8Array(audio.allocationSize(options));
        audio.copyTo(out, options);
        audio.close();
        const isFloat = !(options.format ?? "f32").startsWith("s16");
        const a = isFloat ? new Float32Array(out.buffer) : new Int16Array(out.buffer);
        const b = isFloat ? new Float32Array(expected[i]!.buffer) : new Int16Array(expected[i]!.buffer);
        let max = a.length === b.length ? 0 : Infinity;
        for (let k = 0; k < a.length; k++) max = Math.max(max, Math.abs(a[k]! - b[k]!));
        return [name, max] as const;
      });
      const small = make("f32-planar", planar);
      let tooSmall = "";
      try {
        small.copyTo(new Float32Array(10), { planeIndex: 0 });
      } catch (error) {
        tooSmall = (error as Error).name;
      }
      small.close();
      return { installed, patched, again: installAudioCopyFix(), marked: audioCopyFixInstalled(), maxError, tooSmall };
    });
    expect(result).toMatchObject({ installed: true, patched: true, again: true, marked: true, tooSmall: "RangeError" });
    for (const [name, max] of result.maxError) expect(max, name).toBeLessThan(name.includes("s16") ? 1 : 1e-7);
  });
});

describe("interleaved AudioData copies at a frame offset read from the first frame", () => {
  it("gives the samples of the engine's own copy at that offset", async () => {
    const result = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { copyFromFirstFrame } = await w.load("/src/engine/webkit-fixes/audio-copy-offset.ts");
      const original = AudioData.prototype.copyTo;
      const copy = copyFromFirstFrame(original);
      const frames = 960;
      const make = (format: AudioSampleFormat, channels: number) => {
        const data = format === "s16" ? new Int16Array(frames * channels) : new Float32Array(frames * channels);
        for (let i = 0; i < data.length; i++)
          data[i] = format === "s16" ? ((i * 37) % 60000) - 30000 : Math.sin(i / 7) * 0.9;
        return new AudioData({
          format,
          sampleRate: 48000,
          numberOfFrames: frames,
          numberOfChannels: channels,
          timestamp: 0,
          data,
        });
      };
      const cases: Array<[string, AudioSampleFormat, number, AudioDataCopyToOptions]> = [
        [
          "mono to s16, offset and count",
          "f32",
          1,
          { planeIndex: 0, format: "s16", frameOffset: 624, frameCount: 336 },
        ],
        ["stereo to s32, offset to the end", "f32", 2, { planeIndex: 0, format: "s32", frameOffset: 1 }],
        ["stereo to a plane", "f32", 2, { planeIndex: 1, format: "f32-planar", frameOffset: 100, frameCount: 100 }],
        ["own format", "f32", 2, { planeIndex: 0, frameOffset: 959, frameCount: 1 }],
        ["s16 to f32", "s16", 2, { planeIndex: 0, format: "f32", frameOffset: 300, frameCount: 5 }],
      ];
      const same = cases.map(([name, format, channels, options]) => {
        const audio = make(format, channels);
        const want = new Uint8Array(audio.allocationSize(options));
        original.call(audio, want, options);
        const got = new Uint8Array(want.byteLength);
        copy.call(audio, got, options);
        audio.close();
        return [name, got.every((v, i) => v === want[i])] as const;
      });
      const errors = (
        [
          { planeIndex: 0, frameOffset: 960 },
          { planeIndex: 0, frameOffset: 10, frameCount: 951 },
          { planeIndex: 1, frameOffset: 10 },
        ] as AudioDataCopyToOptions[]
      ).map((options) => {
        const audio = make("f32", 2);
        try {
          copy.call(audio, new Uint8Array(frames * 8), options);
          return "copied";
        } catch (error) {
          return (error as Error).name;
        } finally {
          audio.close();
        }
      });
      const small = make("f32", 2);
      let tooSmall = "";
      try {
        copy.call(small, new Float32Array(3), { planeIndex: 0, frameOffset: 10, frameCount: 2 });
      } catch (error) {
        tooSmall = (error as Error).name;
      }
      small.close();
      return { same, errors, tooSmall };
    });
    for (const [name, same] of result.same) expect(same, name).toBe(true);
    expect(result.errors).toEqual(["RangeError", "RangeError", "RangeError"]);
    expect(result.tooSmall).toBe("RangeError");
  });
});

describe("video frame timing reports", () => {
  it("reports each configured encoder with its size, the time of every frame, then its release", async () => {
    const reports = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const seen: number[][] = [];
      const target = { VideoEncoder, __vantrelVideoTiming: (...args: number[]) => void seen.push(args) };
      const { installVideoTimingReports } = await w.load("/src/engine/webkit-fixes/video-timing.ts");
      const installed = installVideoTimingReports(target);
      const chunks: number[] = [];
      const encoder = new VideoEncoder({ output: (chunk) => chunks.push(chunk.timestamp), error: () => {} });
      encoder.configure({ codec: "vp8", width: 64, height: 64, bitrate: 100_000, framerate: 25 });
      const canvas = new OffscreenCanvas(64, 64);
      canvas.getContext("2d")!.fillRect(0, 0, 10, 10);
      for (let i = 0; i < 3; i++) {
        const frame = new VideoFrame(canvas, { timestamp: i * 40_000, duration: 40_000 });
        encoder.encode(frame);
        frame.close();
      }
      await encoder.flush();
      encoder.close();
      return {
        installed,
        again: installVideoTimingReports(target),
        withoutShell: installVideoTimingReports({ VideoEncoder }),
        seen,
        chunks,
      };
    });
    expect(reports.installed).toBe(true);
    expect(reports.again).toBe(true);
    expect(reports.withoutShell).toBe(false);
    const key = reports.seen[0]![1];
    expect(reports.seen).toEqual([
      [0, key, 64, 64],
      [1, key, 0, 40000],
      [1, key, 40000, 40000],
      [1, key, 80000, 40000],
      [2, key, 0, 0],
    ]);
    expect(reports.chunks).toEqual([0, 40000, 80000]);
  });

  it("configures encoders at the output size while a scale is asked for, and only then", async () => {
    const configured = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { installEncoderScaling, scaleNextEncoder, encodersScaleFrames } = await w.load(
        "/src/engine/webkit-fixes/encoder-scaling.ts",
      );
      const seen: string[] = [];
      class FakeEncoder {}
      (FakeEncoder.prototype as unknown as { configure: (c: VideoEncoderConfig) => void }).configure = (c) =>
        void seen.push(`${c.width}x${c.height}${c.displayWidth ? " display" : ""}`);
      const withoutShell = installEncoderScaling({ VideoEncoder: FakeEncoder as never });
      const scaling = encodersScaleFrames();
      installEncoderScaling({ VideoEncoder: FakeEncoder as never, __vantrelVideoTiming: () => {} });
      const encoder = new FakeEncoder() as unknown as VideoEncoder;
      const config = (width: number, height: number, marked = true) => ({
        codec: "vp8",
        width,
        height,
        displayWidth: width,
        displayHeight: height,
        hardwareAcceleration: (marked ? "prefer-software" : "no-preference") as HardwareAcceleration,
      });
      encoder.configure(config(1920, 1080));
      const withdraw = scaleNextEncoder({ fromWidth: 1920, fromHeight: 1080, width: 1280, height: 720 });
      const same = scaleNextEncoder({ fromWidth: 1920, fromHeight: 1080, width: 1280, height: 720 });
      const conflicting = scaleNextEncoder({ fromWidth: 1920, fromHeight: 1080, width: 640, height: 360 });
      encoder.configure(config(1920, 1088));
      encoder.configure(config(1920, 1080));
      encoder.configure(config(1920, 1080, false));
      encoder.configure(config(640, 360));
      withdraw();
      same!();
      encoder.configure(config(1920, 1080));
      return { withoutShell, scaling, after: encodersScaleFrames(), seen, conflicting };
    });
    expect(configured).toEqual({
      withoutShell: false,
      scaling: false,
      after: true,
      seen: ["1920x1080 display", "1280x720", "1280x720", "1920x1080 display", "640x360 display", "1920x1080 display"],
      conflicting: null,
    });
  });

  it("recognises the WebKit engine by its user agent", () => {
    expect(
      isWebKitEngine(
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15",
      ),
    ).toBe(true);
    expect(
      isWebKitEngine(
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Safari/537.36",
      ),
    ).toBe(false);
  });
});

describe("pure scales", () => {
  it("accepts outputs that keep the proportions within a pixel", async () => {
    const { isPureScale } = await import("./encoder-scaling.ts");
    expect(isPureScale({ width: 1920, height: 1080 }, { width: 1280, height: 720 })).toBe(true);
    expect(isPureScale({ width: 1920, height: 1080 }, { width: 1000, height: 562 })).toBe(true);
    expect(isPureScale({ width: 1920, height: 1080 }, { width: 640, height: 640 })).toBe(false);
    expect(isPureScale({ width: 0, height: 0 }, { width: 2, height: 2 })).toBe(false);
  });
});
