import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openMounted } from "../../../test/browser";

let page: Page;

async function openComparison(showNames: boolean, width: number): Promise<Page> {
  page = await openMounted(
    `import("/src/workspace/comparison/test-host/mount.ts").then((module) => module.mountHost(${showNames}))`,
    ".file-comparison",
    width,
  );
  return page;
}

const visible = (selector: string) =>
  page.evaluate((s) => [...document.querySelectorAll(s)].map((e) => getComputedStyle(e).display !== "none"), selector);

afterEach(async () => {
  await page?.close();
});

describe("FileComparison in Chromium", () => {
  it("marks the changed format and size with their tooltips in three columns", async () => {
    await openComparison(false, 1200);
    expect(await page.getByRole("group", { name: "Original to output details for Poster.png" }).count()).toBe(1);
    const marked = await page
      .locator(".changed")
      .evaluateAll((spans) =>
        spans.map((span) => [span.textContent, span.getAttribute("title"), getComputedStyle(span).fontWeight]),
      );
    expect(marked).toEqual([
      ["WEBP", "Changed from PNG", "700"],
      ["≈ 310.5 KB", "Estimated size differs from original", "700"],
    ]);
    expect(await page.locator(".value-format").allInnerTexts()).toEqual(["PNG · 1.20 MB", "WEBP · ≈ 310.5 KB"]);
    expect(await visible(".arrow-badge")).toEqual([true]);
    expect(await visible(".line-arrow")).toEqual([false, false]);
  });

  it("on a narrow window with names, each output value follows its original after a small arrow", async () => {
    await openComparison(true, 700);
    expect(await page.locator(".heading strong").allInnerTexts()).toEqual(["Poster.png", "Poster-vantrel.webp"]);
    expect(await visible(".arrow-badge")).toEqual([false]);
    expect(await visible(".line-arrow")).toEqual([true, true]);
    const tops = await page
      .locator(".value-format")
      .evaluateAll((cells) => cells.map((c) => c.getBoundingClientRect().top));
    expect(tops[0]).toBe(tops[1]);
  });

  it("keeps the Output label on one line beside or above a planned name that wraps, inside its column", async () => {
    const names = ["Voice memo 1-vantrel.wav", "a_very_long_recording_name_without_any_spaces_20270103-vantrel.wav"];
    page = await openMounted(
      `import("/src/workspace/comparison/test-host/mount.ts").then((module) => module.mountPlannedNames(${JSON.stringify(names)}, 485))`,
      ".output-filename",
      1180,
    );
    const boxes = await page.locator(".file-comparison").evaluateAll((groups) =>
      groups.map((group) => {
        const box = (selector: string) => group.querySelector(selector)!.getBoundingClientRect();
        return {
          labels: [box(".heading.original .small").height, box(".heading.output .small").height],
          nameRight: box(".output-filename").right,
          columnRight: box(".heading.output").right,
        };
      }),
    );
    for (const { labels, nameRight, columnRight } of boxes) {
      expect(labels[1]).toBe(labels[0]);
      expect(nameRight).toBeLessThanOrEqual(columnRight + 0.5);
    }
  });

  it("shows a video's kept seconds and a still's duration button, also in a joined output", async () => {
    page = await openMounted(
      `import("/src/workspace/comparison/test-host/mount.ts").then((module) => module.mountDurationRows())`,
      ".file-comparison",
      1200,
    );
    const rows = await page.locator(".file-comparison .output.value-dimensions").allInnerTexts();
    expect(rows.map((text) => text.replace(/\s+/g, " ").trim())).toEqual([
      "1280 × 720 · 4.50 s",
      "800 × 600 · 2.00 s",
      "1280 × 720 · 2.00 s",
    ]);
    expect(await page.locator(".duration-button").count()).toBe(2);
  });
});
