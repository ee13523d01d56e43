// The file editor's player in headless Chromium: a source the engine's player refuses gets a
// note instead of controls that wait for ever.
import { describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";

/** A 0.1 s mono 16-bit WAV of silence. */
function wav(): number[] {
  const frames = 4410;
  const bytes = new Uint8Array(44 + frames * 2);
  const view = new DataView(bytes.buffer);
  const text = (offset: number, value: string) => [...value].forEach((c, i) => (bytes[offset + i] = c.charCodeAt(0)));
  text(0, "RIFF");
  view.setUint32(4, 36 + frames * 2, true);
  text(8, "WAVEfmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, 44100, true);
  view.setUint32(28, 88200, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  text(36, "data");
  view.setUint32(40, frames * 2, true);
  return [...bytes];
}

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
