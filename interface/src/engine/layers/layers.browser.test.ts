import type { Page } from "playwright-core";
import { beforeAll, describe, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../testing/engine-page";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

/** Draws layers on a black 400×200 frame at a time; answers where pixels turned light, and how light. */
async function drawn(layers: object[], time: number, logo?: { width: number; height: number }) {
  return page.evaluate(
    async ({ layers, time, logo }) => {
      const w = window as unknown as EngineWindow;
      const { prepareLayers } = await w.load("/src/engine/layers/index.ts");
      let file: File | undefined;
      if (logo) {
        const source = new OffscreenCanvas(logo.width, logo.height);
        const c = source.getContext("2d")!;
        c.fillStyle = "#ffffff";
        c.fillRect(0, 0, logo.width, logo.height);
        file = new File([await source.convertToBlob({ type: "image/png" })], "logo.png", { type: "image/png" });
      }
      const prepared = await prepareLayers(
        layers.map((layer) => ((layer as { kind: string }).kind === "image" ? { ...layer, file } : layer)),
      );
      const canvas = document.createElement("canvas");
      canvas.width = 400;
      canvas.height = 200;
      const context = canvas.getContext("2d", { willReadFrequently: true })!;
      context.fillStyle = "#000000";
      context.fillRect(0, 0, 400, 200);
      try {
        prepared.draw(canvas, time);
      } finally {
        prepared.close();
      }
      const data = context.getImageData(0, 0, 400, 200).data;
      let left = 400,
        top = 200,
        right = -1,
        bottom = -1,
        brightest = 0;
      for (let y = 0; y < 200; y++) {
        for (let x = 0; x < 400; x++) {
          const red = data[(y * 400 + x) * 4];
          brightest = Math.max(brightest, red);
          if (red < 128) continue;
          left = Math.min(left, x);
          right = Math.max(right, x);
          top = Math.min(top, y);
          bottom = Math.max(bottom, y);
        }
      }
      return right < 0 ? { box: null, brightest } : { box: { left, top, right, bottom }, brightest };
    },
    { layers, time, logo },
  );
}

const base = { id: "l", enabled: true, start: 1, end: 3, name: "layer", x: 50, y: 50, opacity: 1 };
const text = {
  ...base,
  kind: "text",
  text: "Hello",
  size: 10,
  color: "#ffffff",
  shadow: false,
  outline: false,
  memeCaption: false,
};
const cues = [
  { start: 1, end: 2.5, text: "First" },
  { start: 2, end: 3, text: "Second" },
];
const subtitles = { ...base, start: 0, end: 10, kind: "subtitles", cues, size: 10, color: "#ffffff", shadow: false };
const image = { ...base, kind: "image", width: 25 };

describe("layers drawn in the web engine", () => {
  it("an image anchored top-right lies inside the padded corner, and only inside its window", async () => {
    const inside = await drawn([{ ...image, anchor: "top-right", padding: 5 }], 1, { width: 40, height: 20 });
    // 25 % of 400 = 100 px wide, 50 px high, 20 px from the right edge and 10 px from the top.
    expect(inside.box).toEqual({ left: 280, top: 10, right: 379, bottom: 59 });
    expect((await drawn([{ ...image, anchor: "top-right" }], 3, { width: 40, height: 20 })).box).toBeNull();
  });

  it("opacity lightens a white image by its share", async () => {
    const { brightest } = await drawn([{ ...image, opacity: 0.5 }], 2, { width: 40, height: 20 });
    expect(brightest).toBeGreaterThan(120);
    expect(brightest).toBeLessThan(136);
  });

  it.each([
    ["bottom-left", (b: Box) => b.left >= 20 && b.left < 30 && b.bottom < 190 && b.bottom > 160],
    ["top-center", (b: Box) => Math.abs((b.left + b.right) / 2 - 200) < 4 && b.top >= 10 && b.top < 20],
    ["middle-right", (b: Box) => b.right <= 380 && b.right > 370 && Math.abs((b.top + b.bottom) / 2 - 100) < 6],
  ])("text anchored %s sits in its padded place", async (anchor, fits) => {
    const { box } = await drawn([{ ...text, anchor, padding: 5 }], 1);
    expect(box).not.toBeNull();
    expect(fits(box!)).toBe(true);
  });

  it("subtitles show the active cues: one line, two overlapping lines, nothing between cues", async () => {
    const one = await drawn([{ ...subtitles, anchor: "bottom-center", padding: 5 }], 1.5);
    const two = await drawn([{ ...subtitles, anchor: "bottom-center", padding: 5 }], 2.2);
    const none = await drawn([{ ...subtitles, anchor: "bottom-center", padding: 5 }], 4);
    expect(one.box!.bottom).toBeLessThan(190);
    expect(two.box!.top).toBeLessThan(one.box!.top - 15); // a second line above the first's place
    expect(none.box).toBeNull();
  });

  it("a disabled layer draws nothing, and an overlay over 16 megapixels is refused", async () => {
    expect((await drawn([{ ...text, enabled: false }], 2)).box).toBeNull();
    await expect(drawn([image], 2, { width: 4001, height: 4000 })).rejects.toThrow(
      "Overlay images must be at most 16 megapixels.",
    );
  });
});

type Box = { left: number; top: number; right: number; bottom: number };
