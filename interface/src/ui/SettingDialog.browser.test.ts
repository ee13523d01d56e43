import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../test/browser";

let page: Page;

async function openDialog(): Promise<Page> {
  page = await openPage();
  // A string, so the test runner leaves the page's own import alone. The dev server may reload
  // the page once while it optimises new dependencies; mount again after such a reload.
  const mount = `import("/src/ui/test-hosts/setting-dialog.ts").then((module) => module.mountHost())`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector("#trigger", { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
  await page.click("#trigger");
  await page.waitForSelector("dialog[open]");
  return page;
}

const log = () =>
  page.evaluate(() => (window as unknown as { __dialogLog: { closes: number; saves: number } }).__dialogLog);
const isOpen = () => page.evaluate(() => document.querySelector("dialog")?.open ?? false);

afterEach(async () => {
  await page?.close();
});

describe("SettingDialog in Chromium", () => {
  it("focuses the initial field with its text selected and names itself by its title", async () => {
    await openDialog();
    const state = await page.evaluate(() => {
      const field = document.activeElement as HTMLInputElement;
      const dialog = document.querySelector("dialog")!;
      return {
        id: field.id,
        selected: field.value.slice(field.selectionStart ?? 0, field.selectionEnd ?? 0),
        label: document.getElementById(dialog.getAttribute("aria-labelledby")!)?.textContent,
        description: document.getElementById(dialog.getAttribute("aria-describedby")!)?.textContent,
        modal: dialog.matches(":modal"),
      };
    });
    expect(state).toEqual({
      id: "field",
      selected: "clip-vantrel",
      label: "Edit output filename",
      description: "clip.mov",
      modal: true,
    });
  });

  it.each([1, 2, 3])("Escape pressed %i times calls close each time and never closes the dialog", async (times) => {
    await openDialog();
    for (let press = 0; press < times; press += 1) await page.keyboard.press("Escape");
    await page.waitForTimeout(100);
    expect((await log()).closes).toBe(times);
    expect(await isOpen()).toBe(true);
  });

  it("treats only a press and release both outside the box as a backdrop click", async () => {
    await openDialog();
    const box = (await page.locator("dialog").boundingBox())!;
    const inside = { x: box.x + box.width / 2, y: box.y + 20 };
    const outside = { x: 8, y: 8 };

    // A text selection dragged from the field out onto the backdrop.
    const field = (await page.locator("#field").boundingBox())!;
    await page.mouse.move(field.x + 5, field.y + field.height / 2);
    await page.mouse.down();
    await page.mouse.move(outside.x + 40, outside.y + 40, { steps: 5 });
    await page.mouse.move(outside.x, outside.y, { steps: 2 });
    await page.mouse.up();
    // Pressed on the backdrop, released inside the box.
    await page.mouse.move(outside.x, outside.y);
    await page.mouse.down();
    await page.mouse.move(inside.x, inside.y, { steps: 4 });
    await page.mouse.up();
    expect((await log()).closes).toBe(0);

    await page.mouse.click(outside.x, outside.y);
    expect((await log()).closes).toBe(1);
    expect(await isOpen()).toBe(true);
  });

  it("calls save once for Enter in a field and for the Save button, without navigating", async () => {
    await openDialog();
    const before = page.url();
    await page.locator("#other").press("Enter");
    expect((await log()).saves).toBe(1);
    await page.getByRole("button", { name: "Save" }).click();
    expect((await log()).saves).toBe(2);
    expect(page.url()).toBe(before);
    expect(await isOpen()).toBe(true);
  });

  it("calls close for Cancel and the close button", async () => {
    await openDialog();
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("button", { name: "Close" }).click();
    expect((await log()).closes).toBe(2);
    expect(await isOpen()).toBe(true);
  });

  it("gives the focus back to the trigger when it is removed", async () => {
    await openDialog();
    await page.evaluate(() => (window as unknown as { __dialogHost: { remove: () => void } }).__dialogHost.remove());
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("trigger");
  });
});
