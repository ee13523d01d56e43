import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

// A real preview through the dispatcher, with the results read back by the engine's own probe.
describe("previews in the web engine", () => {
  it("a short video selection is encoded whole; its clip plays and its frame is drawn", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderPreview } = await w.load("/src/engine/preview/index.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const file = await w.fixture("h264-aac.mp4");
      const item = {
        id: "v",
        kind: "video",
        inputFormat: "MP4",
        file,
        width: 320,
        height: 180,
        duration: 2,
        cursor: 1,
        audio: true,
        audioRate: 48000,
        audioChannels: 2,
      };
      const result = await renderPreview(
        item,
        { format: "webm", start: 0, end: 2, resizeMode: "width", width: 160 },
        1,
      );
      const probe = result.clip ? await probeMedia(result.clip) : null;
      return {
        error: result.error,
        original: result.original.slice(0, 22),
        output: result.output?.slice(0, 22),
        range: [result.start, result.end],
        duration: probe?.duration,
        size: probe?.tracks.find((t: { type: string }) => t.type === "video")?.width,
        estimate: result.estimate,
        bytes: result.clip?.size,
      };
    });
    expect(r.error).toBeUndefined();
    expect(r.original).toBe("data:image/png;base64,");
    expect(r.output).toBe("data:image/png;base64,");
    expect(r.range).toEqual([0, 2]);
    expect(r.duration).toBeCloseTo(2, 1);
    expect(r.size).toBe(160);
    expect(r.estimate).toEqual({
      low: r.bytes,
      high: r.bytes,
      method: "Measured full short-clip preview · approximate until exported",
    });
  });

  it("an Ogg preview plays as WAV while its estimate counts the Opus bytes", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderPreview } = await w.load("/src/engine/preview/index.ts");
      const { canEncodeAudio } = await w.load("/src/engine/testing/toolkit.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      if (!(await canEncodeAudio("opus"))) return null;
      const file = await w.fixture("stereo-48000.wav");
      const item = {
        id: "a",
        kind: "audio",
        inputFormat: "WAVE",
        file,
        width: 0,
        height: 0,
        duration: 1,
        audio: true,
        audioRate: 48000,
        audioChannels: 2,
      };
      const result = await renderPreview(item, { format: "ogg", start: 0, end: 1 }, 0);
      const probe = await probeMedia(result.clip);
      return {
        error: result.error,
        format: probe.inputFormat,
        clipBytes: result.clip.size,
        estimate: result.estimate,
        note: result.note,
      };
    });
    if (r === null) return; // no Opus encoder in this browser
    expect(r.error).toBeUndefined();
    expect(r.format).toBe("WAVE");
    expect(r.note).toContain("Opus preview plays decoded encoded output as PCM");
    expect(r.estimate.low).toBeLessThan(r.clipBytes / 4);
  });

  it("a PNG preview of a still is exact and equals the exported file's size", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderPreview } = await w.load("/src/engine/preview/index.ts");
      const { exportItem } = await w.load("/src/engine/export-item.ts");
      const { loadImageInfo } = await w.load("/src/engine/still/index.ts");
      const file = await w.fixture("workspace/still.png");
      const info = await loadImageInfo(file);
      const item = {
        id: "s",
        kind: "image",
        inputFormat: "PNG",
        file,
        width: info.width,
        height: info.height,
        duration: 0,
        cursor: 0,
        audio: false,
        preview: info.preview,
      };
      const settings = { format: "png", start: 0, end: 0, resizeMode: "width", width: 40 };
      const result = await renderPreview(item, settings, 0);
      const exported = await exportItem(item, settings);
      return {
        error: result.error,
        estimate: result.estimate,
        bytes: exported.bytes,
        output: result.output?.slice(0, 22),
      };
    });
    expect(r.error).toBeUndefined();
    expect(r.output).toBe("data:image/png;base64,");
    expect(r.estimate).toEqual({ low: r.bytes, high: r.bytes, method: "Encoded image · exact" });
  });

  it("a cancel during the section export fails with Cancelled", async () => {
    const r = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { renderPreview } = await w.load("/src/engine/preview/index.ts");
      const file = await w.fixture("h264-aac.mp4");
      const item = {
        id: "v",
        kind: "video",
        inputFormat: "MP4",
        file,
        width: 320,
        height: 180,
        duration: 2,
        cursor: 0,
        audio: true,
      };
      const controller = new AbortController();
      const running = renderPreview(
        item,
        { format: "webm", start: 0, end: 2, resizeMode: "original" },
        0,
        controller.signal,
      );
      setTimeout(() => controller.abort(), 30);
      try {
        return { answered: await running };
      } catch (error) {
        return { name: (error as Error).name, message: (error as Error).message };
      }
    });
    expect(r).toEqual({ name: "AbortError", message: "Cancelled" });
  });
});
