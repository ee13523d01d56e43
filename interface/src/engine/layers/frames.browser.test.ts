// The layered export's frame reading in Chromium: the reader it opens is closed on every
// outcome, and a frame drawn into a reused canvas leaves nothing of the one before.
import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("the layered export's frames", () => {
  it.each([
    ["a finished export", "none", "ok"],
    ["an overlay that is not an image", "bad-image", "failed"],
    ["an export cancelled after its first frame", "cancel", "AbortError"],
  ])("closes its reader once after %s", async (_, trouble, expected) => {
    const answer = await page.evaluate(async (trouble) => {
      const w = window as unknown as EngineWindow;
      const { exportLayered } = await w.load("/src/engine/layers/index.ts");
      const { openOutputFrames } = await w.load("/src/engine/still/index.ts");
      const file = await w.fixture("video-only.mp4");
      const item = { kind: "video", inputFormat: "MP4", file, width: 160, height: 90, duration: 1, audio: false };
      const settings = { format: "webm", start: 0, end: 1, resizeMode: "original" } as Record<string, unknown>;
      const base = { id: "l", enabled: true, name: "l", start: 0, end: 1, x: 50, y: 50, opacity: 1 };
      settings.layers =
        trouble === "bad-image"
          ? [
              {
                ...base,
                kind: "image",
                width: 25,
                file: new File(["not a picture"], "logo.png", { type: "image/png" }),
              },
            ]
          : [{ ...base, kind: "text", text: "Hi", size: 10, color: "#ffffff", shadow: false, outline: false }];
      const counts = { opened: 0, read: 0, closed: 0 };
      const open = async (times: number[]) => {
        const frames = await openOutputFrames(item, settings, times);
        counts.opened++;
        return {
          next: (canvas?: HTMLCanvasElement) => (counts.read++, frames.next(canvas)),
          close: () => (counts.closed++, frames.close()),
        };
      };
      const controller = new AbortController();
      const progress = (fraction: number) => {
        if (trouble === "cancel" && fraction > 0) controller.abort();
      };
      try {
        await exportLayered(item, settings, open, 500_000, progress, controller.signal);
        return { outcome: "ok", ...counts };
      } catch (error) {
        return { outcome: (error as Error).name === "AbortError" ? "AbortError" : "failed", ...counts };
      }
    }, trouble);
    expect(answer).toMatchObject({ outcome: expected, opened: 1, closed: 1 });
    if (expected === "ok") expect(answer.read).toBe(30);
  });

  it("draws a frame into a reused canvas without what was there", async () => {
    const corners = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { composeOutputFrame } = await w.load("/src/engine/still/index.ts");
      const canvas = document.createElement("canvas");
      canvas.width = 40;
      canvas.height = 20;
      const context = canvas.getContext("2d", { willReadFrequently: true })!;
      context.fillStyle = "#ff0000";
      context.fillRect(0, 0, 40, 20);
      // A 20 × 20 green square contained in a 40 × 20 transparent PNG frame.
      const picture = {
        width: 20,
        height: 20,
        draw: (c: CanvasRenderingContext2D, x: number, y: number, pw: number, ph: number) => {
          c.fillStyle = "#00ff00";
          c.fillRect(x, y, pw, ph);
        },
      };
      const item = { kind: "image", width: 20, height: 20 };
      const settings = { format: "png", outputBackground: { color: "#ffffff", transparent: true } };
      composeOutputFrame(item, settings, picture, { width: 40, height: 20, fit: "contain" }, canvas);
      const pixel = (x: number) => [...context.getImageData(x, 10, 1, 1).data];
      return { left: pixel(2), middle: pixel(20) };
    });
    expect(corners).toEqual({ left: [0, 0, 0, 0], middle: [0, 255, 0, 255] });
  });
});
