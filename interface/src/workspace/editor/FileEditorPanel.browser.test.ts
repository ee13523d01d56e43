// The file editor's audio preview in headless Chromium: a source the engine's player refuses gets
// a note in place of its player, whose controls would wait for ever, and still its encoded output
// section with the size estimate.
import { describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";
import { wavBytes } from "../../../test/wav";

/** A 0.1 s mono 16-bit WAV of silence. */
const wav = () => [...wavBytes(44_100, 4_410)];
const refused = [...new TextEncoder().encode("not a sound file at all ".repeat(100))];

describe("the file editor's audio preview", () => {
  it.each([
    ["a WAV it can play", wav(), true],
    ["bytes it cannot play", refused, false],
  ] as const)("with %s", async (_, bytes, playable) => {
    const page = await openPage();
    await page.evaluate(
      `import("/src/workspace/test-hosts/file-editor.svelte.ts").then((module) => module.mountFileEditor(${JSON.stringify(bytes)}, "audio/wav"))`,
    );
    const preview = page.locator(".file-preview");
    await expect(preview.locator("h3").innerText()).resolves.toBe("Listen before exporting");
    if (playable) {
      await page.waitForFunction(() => (document.querySelector("audio")?.readyState ?? 0) >= 1);
      expect(await preview.locator(".source-unplayable").count()).toBe(0);
    } else {
      await expect(preview.locator(".source-unplayable").innerText()).resolves.toBe(
        "This file cannot be played here. It can still be converted.",
      );
      expect(await page.getByLabel("Original audio").count()).toBe(0);
    }
    // The output section is encoded either way: its player and its exact estimate.
    await page.waitForFunction(() =>
      Boolean(document.querySelector<HTMLAudioElement>("[aria-label='Output audio']")?.src),
    );
    await expect(preview.locator(".size-comparison").innerText()).resolves.toContain(
      `≈ ${(bytes.length / 1_024).toFixed(1)} KB`,
    );
  });
});
