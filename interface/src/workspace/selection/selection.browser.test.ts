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

describe("the batch's assistant after a staged deletion", () => {
  it("starts a new panel, so its history cannot replay onto the deleted file", async () => {
    const [first] = await rows();
    const box = page.locator(".assist-panel textarea");
    await box.fill("1200px wide jpeg");
    await box.press("Enter");
    await page.waitForSelector(".assist-history .entry");
    await page.getByRole("button", { name: `Actions for ${first}` }).click();
    await page.getByRole("menuitem", { name: "Delete from queue" }).click();
    expect(await page.locator(".assist-history .entry").count()).toBe(0);
    await page.keyboard.press("Control+z");
    expect((await rows())[0]).toBe(first);
  });
});

describe("opening “Your files”", () => {
  const filesDialog = () => page.locator("dialog[open]").filter({ hasText: "Your files" });
  const heading = () => page.locator("header h1[aria-current='page']").innerText();

  it("“Manage selection…” from the file editor does not manage the batch: one file left opens its editor", async () => {
    // As in the desktop window: the web view's own menu is cancelled for the whole page.
    await page.evaluate(() => addEventListener("contextmenu", (event) => event.preventDefault(), { capture: true }));
    const [, second] = await rows();
    await page.locator(".queue-row >> nth=0").locator(".edit-button").click();
    expect(await heading()).toBe("File Editor");
    await page.locator("header h1").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Manage selection…" }).click();
    await filesDialog().getByLabel(second).uncheck();
    await filesDialog().getByRole("button", { name: "Done · 1 selected" }).click();
    expect(await heading()).toBe("File Editor");

    // From the batch editor it manages the batch: the batch view stays on for the one file.
    await page.locator(".back-button").click();
    await page.locator("header h1").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Manage selection…" }).click();
    await filesDialog().getByLabel(second).check();
    await filesDialog().getByLabel(second).uncheck();
    await filesDialog().getByRole("button", { name: "Done · 1 selected" }).click();
    expect(await heading()).toBe("Batch Editor");
  });

  it("Ctrl+O does nothing while the image-duration dialog is open", async () => {
    await page.locator("header h1").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Manage selection…" }).click();
    await filesDialog().getByRole("button", { name: "Select all" }).click();
    await filesDialog().getByRole("button", { name: "Done · 2 selected" }).click();
    await page.getByLabel("Output type").selectOption("mp4");
    await page.getByRole("button", { name: /^Change image duration for / }).click();
    await page.waitForSelector("dialog[open] h2:text('Image duration')");
    await page.keyboard.press("Control+o");
    expect(await filesDialog().count()).toBe(0);
    await page.keyboard.press("Escape");
    await page.waitForSelector("dialog[open]", { state: "detached" });
    await page.keyboard.press("Control+o");
    expect(await filesDialog().count()).toBe(1);
    await page.keyboard.press("Escape");
  });
});
