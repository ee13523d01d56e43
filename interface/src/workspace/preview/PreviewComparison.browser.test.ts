// The preview comparison in headless Chromium over fake roads: zoom steps and the wheel's
// hand-added non-passive listener, a scrub that resets a still-frame output, and a first failed
// preview.
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";

let page: Page;
beforeEach(async () => {
  page = await openPage();
  await page.evaluate(`window.load = (path) => import(path)`);
});

/** Mounts the panel for an item of `kind`; the fake preview answers a 320 × 180 PNG for both sides, or throws `fails`. */
async function mount(kind: "image" | "video", settings: object, extra: object = {}, fails?: string) {
  await page.evaluate(
    async ({ kind, settings, extra, fails }) => {
      const load = (window as unknown as { load(path: string): Promise<any> }).load;
      const { mountComparison } = await load("/src/workspace/test-hosts/preview-comparison.svelte.ts");
      const canvas = document.createElement("canvas");
      canvas.width = 320;
      canvas.height = 180;
      const context = canvas.getContext("2d")!;
      context.fillStyle = "#3a7";
      context.fillRect(0, 0, 320, 180);
      const png = canvas.toDataURL("image/png");
      const item = {
        id: "00000000-0000-4000-8000-00000000000a",
        name: "x",
        file: new File([], "x"),
        kind,
        inputFormat: kind === "image" ? "PNG" : "MP4",
        width: 320,
        height: 180,
        duration: kind === "image" ? 0 : 10,
        audio: false,
        cursor: 0,
        status: "Ready",
        progress: 0,
        preview: png,
        settings: { start: 0, end: kind === "image" ? 0 : 10, ...settings },
        ...extra,
        ...("result" in extra ? { result: { blob: new Blob(), bytes: 1, url: "blob:none" } } : {}),
      };
      (window as unknown as { item: unknown }).item = mountComparison(item, {
        quietMs: 0,
        renderPreview: async () => {
          if (fails) throw new Error(fails);
          return { original: png, output: png, estimate: { low: 1, high: 1, method: "m" } };
        },
      });
    },
    { kind, settings, extra, fails },
  );
}

const resetText = () => page.locator("button[aria-label='Reset preview zoom']").innerText();

describe("the preview comparison", () => {
  it("steps the zoom between Fit and 400%, and the wheel zooms only when it changes something or Ctrl is held", async () => {
    await mount("image", { format: "png" });
    await page.waitForSelector("img[alt='Encoded output frame']");
    expect(await resetText()).toBe("Fit");
    expect(await page.locator("button[aria-label='Zoom out']").isDisabled()).toBe(true);
    await page.click("button[aria-label='Zoom in']");
    await page.click("button[aria-label='Zoom in']");
    expect(await resetText()).toBe("150%");
    for (let i = 0; i < 3; i++) await page.click("button[aria-label='Zoom in']");
    expect(await resetText()).toBe("400%");
    expect(await page.locator("button[aria-label='Zoom in']").isDisabled()).toBe(true);
    await page.click("button[aria-label='Reset preview zoom']");
    expect(await resetText()).toBe("Fit");

    const wheel = (deltaY: number, ctrlKey: boolean) =>
      page.evaluate(
        ({ deltaY, ctrlKey }) => {
          const stage = document.querySelector(".stage")!;
          const box = stage.getBoundingClientRect();
          const event = new WheelEvent("wheel", {
            deltaY,
            ctrlKey,
            clientX: box.left + box.width / 2,
            clientY: box.top + box.height / 2,
            bubbles: true,
            cancelable: true,
          });
          stage.dispatchEvent(event);
          return event.defaultPrevented;
        },
        { deltaY, ctrlKey },
      );
    expect(await wheel(100, false)).toBe(false);
    expect(await wheel(100, true)).toBe(true);
    expect(await resetText()).toBe("Fit");
    expect(await wheel(-100, false)).toBe(true);
    expect(await resetText()).toBe("122%");
    expect(await page.locator(".hint").innerText()).toBe(
      "Scroll or pinch to zoom. Drag to pan, or focus the preview and use the arrow keys.",
    );
  });

  it("scrubbing a video whose output is one JPEG frame drops its result and follows the preview position", async () => {
    await mount("video", { format: "jpg", framePosition: "time", frameTime: 1 }, { status: "Complete", result: true });
    await page.waitForSelector("img[alt='Encoded output frame']");
    await page.locator("input[aria-label='Preview position']").fill("3.5");
    const item = await page.evaluate(() => {
      const item = (window as unknown as { item: Record<string, any> }).item;
      return {
        cursor: item.cursor,
        status: item.status,
        result: item.result,
        framePosition: item.settings.framePosition,
      };
    });
    expect(item).toEqual({ cursor: 3.5, status: "Ready", result: undefined, framePosition: "preview" });
    expect(await page.locator(".position").innerText()).toBe("3.50 / 10.00 s");
  });

  it("a video whose first preview failed shows that no preview is available, with the error", async () => {
    await mount("video", { format: "mp4" }, {}, "Video dimensions must be even numbers.");
    await page.waitForFunction(() => document.querySelector(".error-line")?.textContent !== "");
    expect(await page.locator(".stage").innerText()).toBe("Preview unavailable.");
    expect(await page.locator(".error-line").innerText()).toBe("Error: Video dimensions must be even numbers.");
  });

  it("a GIF output with loop “repeat” and two repeats plays its section three times, then stops and leaves the file’s player working", async () => {
    const played = await page.evaluate(async () => {
      const load = (window as unknown as { load(path: string): Promise<any> }).load;
      const { makeGif } = await load("/src/workers/gif/shared/test-gif.ts");
      const { mountComparison } = await load("/src/workspace/test-hosts/preview-comparison.svelte.ts");
      // Three frames of 0.1 s each: a 0.3 s section.
      const bytes = makeGif(
        8,
        8,
        [1, 2, 3].map((colour: number) => ({ width: 8, height: 8, delay: 10, pixels: Array(64).fill(colour) })),
      );
      const file = new File([bytes], "loop.gif", { type: "image/gif" });
      const png =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
      mountComparison(
        {
          id: "00000000-0000-4000-8000-00000000000b",
          name: "loop.gif",
          file,
          kind: "video",
          inputFormat: "GIF",
          width: 8,
          height: 8,
          duration: 0.3,
          audio: false,
          cursor: 0,
          status: "Ready",
          progress: 0,
          settings: { format: "gif", start: 0, end: 0.3, gifLoop: "repeat", gifRepeat: 2 },
        },
        { quietMs: 0, renderPreview: async () => ({ original: png, output: png, clip: file, start: 0, end: 0.3 }) },
      );
      const button = () => document.querySelector<HTMLButtonElement>(".play")!;
      while (button().disabled) await new Promise((r) => setTimeout(r, 20));
      const starts: number[] = [];
      let last = 0;
      button().click();
      while (button().textContent!.trim() !== "Pause") await new Promise((r) => requestAnimationFrame(r));
      const started = performance.now();
      while (button().textContent!.trim() === "Pause") {
        const shown = Number(document.querySelector(".position")!.textContent!.split(" / ")[0]);
        if (shown < last) starts.push(performance.now() - started);
        last = shown;
        await new Promise((r) => requestAnimationFrame(r));
      }
      // Playback shares the file's player with every other road; stopping leaves it working.
      const { openGif } = await load("/src/engine/gif/index.ts");
      const afterwards = await (await openGif(file)).draw(document.createElement("canvas"), 0).then(
        () => "drawn",
        (error: Error) => `${error.name}: ${error.message}`,
      );
      return { restarts: starts.length, seconds: (performance.now() - started) / 1000, afterwards };
    });
    expect(played.restarts).toBe(2);
    expect(played.seconds).toBeGreaterThan(0.8);
    expect(played.afterwards).toBe("drawn");
  });
});
