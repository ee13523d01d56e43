import { beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openEnginePage, type EngineWindow } from "../testing/engine-page.ts";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

describe("the frame player", () => {
  it("plays a rotated clip at its shown size on the wall clock, draws it, seeks and closes", async () => {
    const seen = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { FramePlayer } = await w.load("/src/engine/frame-player/index.ts");
      const player = await FramePlayer.open(await w.fixture("rotated-90.mp4"));
      const size = [player.videoWidth, player.videoHeight];
      await player.play();
      await new Promise((resolve) => setTimeout(resolve, 400));
      const playing = player.currentTime;
      const canvas = document.createElement("canvas");
      canvas.width = size[0];
      canvas.height = size[1];
      const context = canvas.getContext("2d")!;
      player.draw(context);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const drawn = pixels.some((value: number, i: number) => i % 4 === 3 && value > 0);
      player.pause();
      player.currentTime = 0.5;
      const seekingAtOnce = player.seeking;
      await player.play();
      const afterSeek = [player.seeking, player.currentTime];
      await new Promise((resolve) => setTimeout(resolve, 1_500));
      const atEnd = [player.ended, player.currentTime];
      player.close();
      return { size, playing, drawn, seekingAtOnce, afterSeek, atEnd };
    });
    expect(seen.size).toEqual([90, 160]);
    expect(seen.playing).toBeGreaterThan(0.2);
    expect(seen.drawn).toBe(true);
    expect(seen.seekingAtOnce).toBe(true);
    expect(seen.afterSeek[0]).toBe(false);
    expect(seen.afterSeek[1]).toBeGreaterThanOrEqual(0.5);
    expect(seen.atEnd[0]).toBe(true);
    expect(seen.atEnd[1]).toBeCloseTo(1, 1);
  });

  it("plays unmuted with the engine's decoded sound, and pauses and closes it", async () => {
    const seen = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { FramePlayer } = await w.load("/src/engine/frame-player/index.ts");
      const player = await FramePlayer.open(await w.fixture("vp9-opus.webm"));
      player.muted = false;
      await player.play();
      await new Promise((resolve) => setTimeout(resolve, 500));
      const time = player.currentTime;
      player.pause();
      player.muted = true;
      player.close();
      return { time, muted: player.muted };
    });
    expect(seen.time).toBeGreaterThan(0.3);
    expect(seen.muted).toBe(true);
  });

  it("has nothing to play for a file without video", async () => {
    const player = await page.evaluate(async () => {
      const w = window as unknown as EngineWindow;
      const { FramePlayer } = await w.load("/src/engine/frame-player/index.ts");
      return FramePlayer.open(await w.fixture("audio.mp3"));
    });
    expect(player).toBeNull();
  });
});
