// The trim strip's source context in headless Chromium: real frames packed into one JPEG, decoded
// and sampled waveform peaks, and the failures the strip reports.
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openEnginePage } from "../testing/engine-page.ts";
import { SOURCE_CONTEXT_MESSAGES as MSG } from "./messages.ts";
import { wavBytes } from "../../../test/wav.ts";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

/**
 * Mono 8 kHz: a 200 Hz tone whose loudness follows the time (silent at the start, full at the
 * end), as base64 for the page.
 */
function ramp(seconds: number): string {
  const frames = 8_000 * seconds;
  const bytes = wavBytes(8_000, frames, (p) => (p / frames) * Math.sin((2 * Math.PI * 200 * p) / 8_000));
  return Buffer.from(bytes).toString("base64");
}

/** Runs loadSourceContext in the page over a fixture or a WAV (base64) and answers a summary. */
function contextOf(source: { fixture?: string; wav?: string }, item: object, from: number, to: number, abort = false) {
  return page.evaluate(
    async ({ source, item, from, to, abort }) => {
      const { loadSourceContext } = await (window as any).load("/src/engine/source-context/index.ts");
      let file: File | undefined;
      if (source.fixture) file = await (window as any).fixture(source.fixture);
      if (source.wav) {
        const bytes = Uint8Array.from(atob(source.wav), (c) => c.charCodeAt(0));
        file = new File([bytes], "ramp.wav", { type: "audio/wav" });
      }
      const controller = new AbortController();
      if (abort) controller.abort();
      try {
        const context = await loadSourceContext(
          { id: "x", inputFormat: "MP4", ...item, file },
          from,
          to,
          controller.signal,
        );
        let size: number[] | undefined;
        if (context.dataUrl) {
          const image = new Image();
          image.src = context.dataUrl;
          await image.decode();
          size = [image.naturalWidth, image.naturalHeight];
        }
        return {
          kind: context.kind,
          start: context.start,
          end: context.end,
          sampled: context.sampled,
          jpeg: context.dataUrl?.startsWith("data:image/jpeg;base64,"),
          size,
          peaks: context.peaks?.length,
          first: context.peaks?.[1],
          last: context.peaks?.[126],
        };
      } catch (error) {
        return { error: `${(error as Error).name}: ${(error as Error).message}` };
      }
    },
    { source, item, from, to, abort },
  );
}

const video = { kind: "video", width: 320, height: 180, duration: 2 };
const sound = (duration: number) => ({ kind: "audio", width: 0, height: 0, duration });

describe("the trim strip's source context", () => {
  it("packs eight frames of a video into one 768 × 60 JPEG", async () => {
    expect(await contextOf({ fixture: "h264-aac.mp4" }, video, 0.5, 1.5)).toMatchObject({
      kind: "thumbnails",
      start: 0.5,
      end: 1.5,
      jpeg: true,
      size: [768, 60],
    });
  });

  it.each([
    ["a short span decodes every sample", 90, 0, 60, false],
    ["a span over 60 s samples one block per bucket", 90, 0, 90, true],
  ])("%s", async (_, seconds, from, to, sampled) => {
    const context = await contextOf({ wav: ramp(seconds) }, sound(seconds), from, to);
    expect(context).toMatchObject({ kind: "waveform", start: from, end: to, sampled, peaks: 128 });
    // The tone swells from silence: late buckets are louder than early ones.
    expect(context.last).toBeGreaterThan(0.5);
    expect(context.first).toBeLessThan(context.last! / 4);
  });

  it.each([
    ["an audio item without a file", {}, sound(2), false, `Error: ${MSG.noFile}`],
    ["a source without an audio track", { fixture: "video-only.mp4" }, sound(1), false, `Error: ${MSG.cannotDecode}`],
    ["an aborted request", { fixture: "h264-aac.mp4" }, video, true, "AbortError: Aborted"],
  ])("fails for %s", async (_, source, item, abort, error) => {
    expect(await contextOf(source, item, 0, 1, abort)).toEqual({ error });
  });
});
