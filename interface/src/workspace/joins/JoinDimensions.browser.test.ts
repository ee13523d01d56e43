import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";

let page: Page;

async function mountPanel(props: object): Promise<void> {
  page = await openPage();
  const mount = `import("/src/workspace/test-hosts/join-dimensions.ts").then((m) => m.mountDimensions(${JSON.stringify(props)}))`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector(".join-dimensions", { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
}

const log = () => page.evaluate(() => (window as unknown as { __dimensionsLog: unknown[][] }).__dimensionsLog);
const frame = { width: 1920, height: 1080, fit: "contain" };

afterEach(async () => {
  await page?.close();
});

describe("the join dimensions panel", () => {
  it("names its controls and shows the canvas", async () => {
    await mountPanel({ frame });
    const shown = await page.evaluate(() => {
      const name = (selector: string) => document.querySelector(selector)?.getAttribute("aria-label");
      const lock = document.querySelector("button.lock")!;
      return {
        inputs: [...document.querySelectorAll("input[type=number]")].map((input) => [
          input.getAttribute("aria-label"),
          (input as HTMLInputElement).value,
          input.getAttribute("step"),
        ]),
        presets: [...document.querySelectorAll(".presets select")].map((select) => select.getAttribute("aria-label")),
        lock: [name("button.lock"), lock.getAttribute("title"), lock.getAttribute("aria-pressed")],
        labels: [...document.querySelectorAll(".side > span:first-child")].map((span) => span.textContent),
        hint: document.querySelector(".hint")?.textContent,
        method: (document.querySelector("select") as HTMLSelectElement).selectedOptions[0]?.textContent,
      };
    });
    expect(shown).toEqual({
      inputs: [
        ["Joined output width", "1920", "2"],
        ["Joined output height", "1080", "2"],
      ],
      presets: ["Width presets", "Height presets"],
      lock: ["Lock aspect ratio", "Unlock aspect ratio", "true"],
      labels: ["Width · px", "Height · px"],
      hint: "Output canvas · 1920 × 1080 px",
      method: "Automatic canvas",
    });
  });

  it("hands typed sides, presets and the lock to its callbacks", async () => {
    await mountPanel({ frame, inputs: [{ id: "a", name: "odd.mp4", width: 1281, height: 720 }] });
    const width = page.locator('input[aria-label="Joined output width"]');
    await width.fill("1000");
    await width.blur();
    await page.selectOption('select[aria-label="Width presets"]', "a");
    const placeholder = await page.evaluate(
      () => (document.querySelector('select[aria-label="Width presets"]') as HTMLSelectElement).selectedIndex,
    );
    await page.click("button.lock");
    expect(await log()).toEqual([
      ["change", { mode: "fit", width: 1000, height: 562, aspectRatio: 1920 / 1080 }],
      ["change", { mode: "fit", width: 1280, height: 720, aspectRatio: 1920 / 1080 }],
      ["lock", false],
    ]);
    expect(placeholder).toBe(0);
  });

  it("shows a frame error as an alert in place of the canvas line", async () => {
    await mountPanel({ error: "Choose even video dimensions up to 1920px and 2 megapixels." });
    expect(await page.locator("[role=alert]").textContent()).toBe(
      "Choose even video dimensions up to 1920px and 2 megapixels.",
    );
    expect(await page.locator(".hint:not([role=alert])").count()).toBe(0);
  });
});
