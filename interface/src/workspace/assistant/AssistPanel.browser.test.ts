// The assistant panel in headless Chromium: what its request box is called and offers for each
// scope, the keys that send or add a line, folding, and editing an entry from its button.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";
import type { PanelScope } from "../test-hosts/assist-panel.svelte";

async function panel(scope: PanelScope): Promise<Page> {
  const page = await openPage();
  await page.evaluate(
    `import("/src/workspace/test-hosts/assist-panel.svelte.ts").then((m) => m.mountAssistPanel(${JSON.stringify(scope)}))`,
  );
  await page.waitForSelector(".assist-panel textarea");
  return page;
}

const box = (page: Page) => page.locator(".assist-panel textarea");
const message = (page: Page) => page.locator(".assist-message").innerText();
const entries = (page: Page) => page.locator(".assist-history .entry").allInnerTexts();

describe("the assistant panel", () => {
  it.each<[string, PanelScope, string, string]>([
    ["one image", { kinds: ["image"] }, "Try “optimize this image for under 250 KB”", "Uploads require confirmation."],
    [
      "one video",
      { kinds: ["video"] },
      "Try “make this an animated GIF meme with the text:” and add a caption on each line",
      "Uploads require confirmation.",
    ],
    [
      "a batch",
      { kinds: ["image", "image"], batch: true, skipped: 2 },
      "Try “optimize these images for under 250 KB each”",
      "Uploads require confirmation.",
    ],
    [
      "nothing",
      { kinds: [] },
      "Try “optimize this image for under 250 KB”",
      "Select an image or open a video to apply a request.",
    ],
  ])("on %s names and describes its request box", async (_, scope, placeholder, privacy) => {
    const page = await panel(scope);
    await expect(box(page).getAttribute("aria-label")).resolves.toBe("What should the output do?");
    await expect(box(page).getAttribute("placeholder")).resolves.toBe(placeholder);
    await expect(box(page).getAttribute("enterkeyhint")).resolves.toBe("send");
    const described = await page.evaluate(() =>
      document
        .querySelector(".assist-panel textarea")!
        .getAttribute("aria-describedby")!
        .split(" ")
        .map((id) => document.getElementById(id)?.textContent),
    );
    expect(described).toEqual(["Press Enter to send or Shift+Enter for a new line.", privacy]);
    await expect(page.locator(".assist-panel h2").innerText()).resolves.toBe("Ask Vantrel AI");
    expect(await page.locator(".assist-line").allInnerTexts()).toEqual(scope.skipped ? ["2 other media excluded"] : []);
    await expect(page.locator(".assist-panel .send").isDisabled()).resolves.toBe(true);
    await page.close();
  });

  it("sends on Enter, adds a line on Shift+Enter and never sends during a composition", async () => {
    const page = await panel({ kinds: ["image"] });
    await box(page).click();
    await page.keyboard.type("1200px");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("wide");
    await expect(box(page).inputValue()).resolves.toBe("1200px\nwide");
    await box(page).evaluate((element) => {
      element.dispatchEvent(new CompositionEvent("compositionstart"));
      element.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true, cancelable: true }),
      );
      element.dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", keyCode: 229, bubbles: true, cancelable: true }),
      );
    });
    expect(await entries(page)).toEqual([]);
    await box(page).fill("1200px wide jpeg");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".assist-history .entry");
    expect(await entries(page)).toEqual(["1 file · PNG → JPG · Resize to 1200 px wide"]);
    await expect(box(page).inputValue()).resolves.toBe("");
    await expect(box(page).getAttribute("aria-label")).resolves.toBe("Ask AI update");
    await expect(page.locator(".assist-panel [aria-label='Applied settings']").innerText()).resolves.toContain(
      "Applied settings to this file",
    );
    await page.close();
  });

  it("folds behind its heading toggle once a history exists, and unfolds to the focused box", async () => {
    const page = await panel({ kinds: ["gif"] });
    await box(page).fill("crop to square");
    await page.keyboard.press("Enter");
    await page.waitForSelector(".assist-toggle");
    await expect(message(page)).resolves.toBe("GIF framing updated.");
    await expect(box(page).getAttribute("placeholder")).resolves.toBe(
      "Try “crop to square”, “zoom in”, or “set background to blue”",
    );
    const toggle = page.locator(".assist-toggle");
    await toggle.click();
    await expect(toggle.getAttribute("aria-expanded")).resolves.toBe("false");
    expect(await box(page).count()).toBe(0);
    await toggle.click();
    await expect(toggle.getAttribute("aria-expanded")).resolves.toBe("true");
    await page.waitForFunction(() => document.activeElement?.matches(".assist-panel textarea"));
    await page.close();
  });

  it("edits an entry in its place, and Escape gives the focus back to its button", async () => {
    const page = await panel({ kinds: ["gif"] });
    for (const request of ["crop to square", "zoom in"]) {
      await box(page).fill(request);
      await page.keyboard.press("Enter");
      await page.waitForFunction(
        (n) => document.querySelectorAll(".assist-history .entry").length === n,
        1 + (request === "zoom in" ? 1 : 0),
      );
    }
    await page.locator(".assist-history .entry").first().click();
    await page.waitForFunction(() => document.activeElement?.matches(".assist-history textarea"));
    await expect(box(page).getAttribute("aria-label")).resolves.toBe("Edit Ask Vantrel request");
    await expect(box(page).inputValue()).resolves.toBe("crop to square");
    await expect(page.locator(".assist-toggle").isDisabled()).resolves.toBe(true);
    await expect(page.locator(".edit-actions").innerText()).resolves.toBe("Cancel edit\nDelete request");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.activeElement?.matches(".assist-history .entry"));
    await page.locator(".assist-history .entry").first().click();
    await page.locator(".edit-actions .delete").click();
    await page.waitForFunction(() => document.querySelectorAll(".assist-history .entry").length === 1);
    await expect(message(page)).resolves.toBe("Request deleted. Reapplied 1 later request in order.");
    expect(await entries(page)).toEqual(["Centered zoom · 125%"]);
    await page.waitForFunction(() => document.activeElement?.matches(".assist-history .entry"));
    await page.close();
  });
});
