// Deleting a row from its menu in the batch and putting it back, by the toast and by Ctrl+Z,
// in headless Chromium with a fake shell.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;
const rows = () => page.locator(".queue-row .queue-name").allInnerTexts();

beforeAll(async () => {
  page = await openPage();
  await page.evaluate(`import("/src/workspace/test-hosts/workspace.ts").then((module) => module.mountWorkspace({}))`);
  await page.waitForSelector(".welcome", { timeout: 15_000 });
  await page.getByRole("button", { name: "Choose files" }).click();
  await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
});

afterAll(async () => {
  await page?.close();
});

describe("deleting in the batch", () => {
  it("stages a deletion from the row menu and undoes it by the toast and by the keyboard", async () => {
    const [first, second] = await rows();
    await page.getByRole("button", { name: `Actions for ${first}` }).click();
    await page.getByRole("menuitem", { name: "Delete from queue" }).click();
    expect(await rows()).toEqual([second]);
    expect(await page.locator(".toast p").innerText()).toBe(`Deleted ${first}.`);
    await page.getByRole("button", { name: "Undo" }).click();
    expect(await rows()).toEqual([first, second]);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(`Actions for ${first}`);

    await page.getByRole("button", { name: `Actions for ${second}` }).click();
    await page.getByRole("menuitem", { name: "Delete from queue" }).click();
    await page.getByRole("button", { name: "Dismiss deletion notification" }).click();
    await page.waitForSelector(".toast", { state: "detached" });
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Add files");
    await page.keyboard.press("Control+z");
    expect(await rows()).toEqual([first, second]);
  });
});
