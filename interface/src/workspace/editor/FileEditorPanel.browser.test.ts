// The file editor's player in headless Chromium: a source the engine's player refuses gets a
// note instead of controls that wait for ever.
import { describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";
import { wavBytes } from "../../../test/wav";

/** A 0.1 s mono 16-bit WAV of silence. */
const wav = () => [...wavBytes(44_100, 4_410)];

describe("the file editor's player", () => {
  it.each([
    ["a WAV it can play", wav(), true],
    ["bytes it cannot play", [...new TextEncoder().encode("not a sound file at all")], false],
  ] as const)("with %s", async (_, bytes, playable) => {
    const page = await openPage();
    await page.evaluate(
      `import("/src/workspace/test-hosts/file-editor.ts").then((module) => module.mountFileEditor(${JSON.stringify(bytes)}, "audio/wav"))`,
    );
    if (playable) {
      await page.waitForFunction(() => (document.querySelector("audio")?.readyState ?? 0) >= 1);
      // The audio preview with its players, and no note that the file cannot be played.
      expect(await page.locator(".file-preview [role=status]").count()).toBe(0);
      await expect(page.locator(".file-preview h3").innerText()).resolves.toBe("Listen before exporting");
    } else {
      await page.waitForSelector(".file-preview [role=status]");
      await expect(page.locator(".file-preview").innerText()).resolves.toBe(
        "This file cannot be played here. It can still be converted.",
      );
      expect(await page.locator("audio").count()).toBe(0);
    }
  });
});
