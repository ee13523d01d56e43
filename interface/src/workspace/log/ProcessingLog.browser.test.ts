import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { openMounted } from "../../../test/browser";

let page: Page;

async function openLog(): Promise<Page> {
  page = await openMounted(
    `import("/src/workspace/log/test-host/mount.ts").then((module) => module.mountHost())`,
    ".processing-log summary",
  );
  return page;
}

const add = (detail: string) =>
  page.evaluate((d) => (window as unknown as { __logActivity(d: string): void }).__logActivity(d), detail);
const isOpen = () => page.evaluate(() => (window as unknown as { __log: { open: boolean } }).__log.open);
const scroll = () =>
  page.evaluate(() => {
    const list = document.querySelector(".processing-log ol")!;
    return { top: list.scrollTop, end: list.scrollHeight - list.clientHeight };
  });

afterEach(async () => {
  await page?.close();
});

describe("ProcessingLog in Chromium", () => {
  it("shows the hint without entries, then the count; a click on the summary flips the log's open state", async () => {
    await openLog();
    expect(await page.locator("summary").innerText()).toBe("Processing log");
    await page.locator("summary").click();
    expect(await isOpen()).toBe(true);
    expect(await page.evaluate(() => document.querySelector("details")!.open)).toBe(true);
    expect(await page.locator(".log-empty").innerText()).toBe(
      "Run a request to see where it goes, what comes back, and any reported token usage.",
    );
    await add("Request “under 250 KB”.");
    expect(await page.locator("summary").innerText()).toBe("Processing log(1)");
    expect(await page.locator("li .log-place").innerText()).toBe("On device");
    await page.locator("summary").click();
    expect(await isOpen()).toBe(false);
    expect(await page.evaluate(() => document.querySelector("details")!.open)).toBe(false);
  });

  it("keeps a long detail's line breaks and wraps it anywhere instead of widening the log", async () => {
    await openLog();
    await page.locator("summary").click();
    await add(`first line\n${"x".repeat(400)}`);
    const shape = await page.evaluate(() => {
      const detail = document.querySelector(".log-detail") as HTMLElement;
      const log = document.querySelector(".processing-log") as HTMLElement;
      return {
        text: detail.innerText,
        logWidth: log.scrollWidth,
        boxWidth: log.clientWidth,
        lines: detail.getClientRects().length,
        height: detail.offsetHeight,
      };
    });
    expect(shape.text.startsWith("first line\nxxx")).toBe(true);
    expect(shape.logWidth).toBeLessThanOrEqual(shape.boxWidth);
    expect(shape.height).toBeGreaterThan(60);
  });

  it("follows new entries while scrolled to the end, and leaves a reader who scrolled up where they are", async () => {
    await openLog();
    await page.locator("summary").click();
    for (let n = 1; n <= 30; n++) await add(`step ${n}`);
    await page.waitForFunction(() => {
      const list = document.querySelector(".processing-log ol")!;
      return list.scrollHeight - list.clientHeight - list.scrollTop <= 4;
    });
    let at = await scroll();
    expect(at.end).toBeGreaterThan(0);
    await page.evaluate(() => (document.querySelector(".processing-log ol")!.scrollTop = 0));
    await add("step 31");
    await page.waitForTimeout(100);
    expect((await scroll()).top).toBe(0);
    await page.evaluate(() => {
      const list = document.querySelector(".processing-log ol")!;
      list.scrollTop = list.scrollHeight;
    });
    await add("step 32");
    await page.waitForFunction(() => {
      const list = document.querySelector(".processing-log ol")!;
      return list.scrollHeight - list.clientHeight - list.scrollTop <= 4;
    });
    at = await scroll();
    expect(at.top).toBe(at.end);
  });
});
