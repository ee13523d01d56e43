// The spatial-audio step with the media toolkit in headless Chromium, on a recording made by
// tools/make-fixtures.sh (two stereo tracks in one alternate group, the first marked as APAC).
import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openEnginePage, type EngineWindow } from "../testing/engine-page.ts";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("preferStereoAudio in the browser", () => {
  it("turns a recording the engine cannot edit into one with the stereo track alone", async () => {
    const outcome = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { preferStereoAudio } = await w.load("/src/engine/spatial-audio/index.ts");
      const { probeMedia } = await w.load("/src/engine/probe.ts");
      const source = await w.fixture("spatial-recording.mov");
      const plain = await w.fixture("h264-aac.mov");
      const result: File = await preferStereoAudio(source);
      return {
        before: await probeMedia(source),
        after: await probeMedia(result),
        same: result === source,
        sizes: [source.size, result.size],
        name: result.name,
        plainKept: (await preferStereoAudio(plain)) === plain,
      };
    });
    expect(outcome.same).toBe(false);
    expect(outcome.sizes[1]).toBe(outcome.sizes[0]);
    expect(outcome.name).toBe("spatial-recording.mov");
    expect(
      outcome.before.tracks.map((t: { codec: string | null; decodable: boolean }) => [t.codec, t.decodable]),
    ).toEqual([
      ["avc", true],
      [null, false],
      ["aac", true],
    ]);
    expect(outcome.after.tracks).toMatchObject([
      { type: "video", codec: "avc", decodable: true },
      { type: "audio", codec: "aac", decodable: true, channels: 2 },
    ]);
    expect(outcome.plainKept).toBe(true);
  });
});
