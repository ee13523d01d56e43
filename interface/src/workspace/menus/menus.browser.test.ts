// The workspace's menus, the grip and the "Add files" dialog in headless Chromium, with the
// fake shell of the workspace test host (the desktop shell's right-click menus are on).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;
// Tall enough for four rows below the assistant panel, with room under the third for its menu.
const VIEW = { width: 1000, height: 1200 };

async function mountWorkspace(options: object = {}) {
  await page?.close();
  page = await openPage();
  await page.setViewportSize(VIEW);
  await page.evaluate(
    `import("/src/workspace/test-hosts/workspace.ts").then((m) => m.mountWorkspace(${JSON.stringify(options)}))`,
  );
  await page.waitForSelector(".welcome", { timeout: 15_000 });
}

/** Chooses the host's two files, back to the batch, then two more through the dialog. */
async function fourRows() {
  await page.getByRole("button", { name: "Choose files" }).click();
  await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
  await page.locator(".queue-panel .add-button").click();
  await page.locator("dialog[open]").getByRole("button", { name: "Add files", exact: true }).click();
  await page.waitForSelector(".queue-row >> nth=3", { timeout: 30_000 });
  await page.waitForSelector("dialog[open]", { state: "detached" });
}

const rowIds = () => page.$$eval(".queue-row", (rows) => rows.map((row) => (row as HTMLElement).dataset.itemId));
const menuLabels = () =>
  page.$$eval(".workspace-menu [role=menuitem]", (items) => items.map((i) => i.textContent?.trim()));
const menuBox = () =>
  page.evaluate(() => {
    const box = document.querySelector(".workspace-menu")!.getBoundingClientRect();
    return { left: box.left, top: box.top, right: innerWidth - box.right, bottom: innerHeight - box.bottom };
  });
const focused = () =>
  page.evaluate(
    () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent?.trim(),
  );

describe("menus", () => {
  beforeAll(async () => {
    await mountWorkspace({ revealRefusal: "No file manager could show this file" });
    // As in the desktop window: the web view's own menu is cancelled for the whole page.
    await page.evaluate(() => addEventListener("contextmenu", (event) => event.preventDefault(), { capture: true }));
    await fourRows();
  });

  it("a row's actions button opens its menu below the button; Escape returns the focus to it", async () => {
    const button = page.locator(".queue-row >> nth=0").locator(".actions-button");
    await button.click();
    expect(await menuLabels()).toEqual([
      "Edit file",
      "Download original",
      "Convert & export",
      "Disable file",
      "Delete from queue",
    ]);
    const anchor = (await button.boundingBox())!;
    const box = await menuBox();
    expect(box.top).toBeCloseTo(anchor.y + anchor.height + 4, -0.3);
    expect(await focused()).toBe("Edit file");
    await page.keyboard.press("End");
    expect(await focused()).toBe("Delete from queue");
    await page.keyboard.press("ArrowDown");
    expect(await focused()).toBe("Edit file");
    await page.keyboard.press("Escape");
    await page.waitForSelector(".workspace-menu", { state: "detached" });
    expect(await focused()).toMatch(/^Actions for /);
    // A second click on the same button closes the menu it opened.
    await button.click();
    await button.click();
    await page.waitForSelector(".workspace-menu", { state: "detached" });
  });

  it("right-clicking a row opens the item menu, elsewhere the background menu, each kept 6 px inside", async () => {
    // Four files make a batch: the item menu has "Disable file" too.
    await page.locator(".queue-row >> nth=1").locator(".queue-name").click({ button: "right" });
    expect(await menuLabels()).toEqual([
      "Edit individually",
      "Export this file",
      "Reveal original",
      "Disable file",
      "Remove from queue",
    ]);
    await page.mouse.click(VIEW.width - 4, VIEW.height - 4, { button: "right" });
    expect(await menuLabels()).toEqual(["Add files…", "Manage selection…"]);
    const box = await menuBox();
    expect(box.right).toBeCloseTo(6, 0);
    expect(box.bottom).toBeCloseTo(6, 0);
    await page.keyboard.press("Escape");
  });

  it("Shift+F10 on a row's edit button opens the item menu at the button's lower left", async () => {
    const edit = page.locator(".queue-row >> nth=2").locator(".edit-button");
    await edit.focus();
    await page.keyboard.press("Shift+F10");
    expect((await menuLabels())[0]).toBe("Edit individually");
    const anchor = (await edit.boundingBox())!;
    const box = await menuBox();
    expect(box.left).toBeCloseTo(anchor.x, -0.3);
    expect(box.top).toBeCloseTo(anchor.y + anchor.height, -0.3);
    await page.keyboard.press("Escape");
    expect(await page.evaluate(() => document.activeElement?.classList.contains("edit-button"))).toBe(true);
  });

  it("a menu opened over an open one takes the focus and its own return target", async () => {
    await page.locator(".queue-row >> nth=0").locator(".actions-button").click();
    expect(await focused()).toBe("Edit file");
    const edit = page.locator(".queue-row >> nth=2").locator(".edit-button");
    await edit.focus();
    await page.keyboard.press("Shift+F10");
    expect(await focused()).toBe("Edit individually");
    await page.keyboard.press("Escape");
    await page.waitForSelector(".workspace-menu", { state: "detached" });
    expect(await edit.evaluate((button) => button === document.activeElement)).toBe(true);

    // Focus inside the menu it replaces is no return target: the earlier one stays.
    await page.locator(".queue-row >> nth=0").locator(".actions-button").click();
    await page.evaluate(() => {
      const name = document.querySelectorAll(".queue-row .queue-name")[1]!;
      name.dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 300, clientY: 300 }),
      );
    });
    expect(await focused()).toBe("Edit individually");
    await page.keyboard.press("Escape");
    expect(await focused()).toMatch(/^Actions for /);
  });

  it("a refused reveal shows the shell's sentence in the message line", async () => {
    await page.locator(".queue-row >> nth=0").locator(".queue-name").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Reveal original" }).click();
    await expect.poll(() => page.locator(".message-line").innerText()).toBe("No file manager could show this file");
  });

  it("ArrowDown on the last grip does nothing; ArrowUp moves the row one place", async () => {
    const before = await rowIds();
    await page.locator(".queue-row >> nth=3").locator(".grip").focus();
    await page.keyboard.press("ArrowDown");
    expect(await rowIds()).toEqual(before);
    await page.keyboard.press("ArrowUp");
    expect(await rowIds()).toEqual([before[0], before[1], before[3], before[2]]);
  });

  it("dragging the first grip past the middle of the second row moves it before the release", async () => {
    const before = await rowIds();
    const grip = (await page.locator(".queue-row >> nth=0").locator(".grip").boundingBox())!;
    const second = (await page.locator(".queue-row >> nth=1").boundingBox())!;
    await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await page.mouse.down();
    expect(await page.locator(".queue-drag-preview .queue-drag-row").count()).toBe(1);
    await page.mouse.move(grip.x + grip.width / 2, second.y + second.height * 0.4, { steps: 4 });
    expect(await rowIds()).toEqual(before);
    await page.mouse.move(grip.x + grip.width / 2, second.y + second.height * 0.7, { steps: 4 });
    expect(await rowIds()).toEqual([before[1], before[0], before[2], before[3]]);
    expect(await page.locator(".queue-row.dragging").count()).toBe(1);
    await page.mouse.up();
    expect(await page.locator(".queue-drag-preview").count()).toBe(0);
    expect(await page.locator(".queue-row.dragging").count()).toBe(0);
  });
  it("holding the dragged row within 60 px of the window's bottom scrolls 18 px per move", async () => {
    await page.setViewportSize({ width: 1000, height: 420 });
    // The first row at the top of the view, whatever stands above the queue, once the layout
    // has settled at the new size.
    const settled = () =>
      page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await settled();
    await page.evaluate(() => document.querySelector(".queue-row")!.scrollIntoView({ block: "start" }));
    await settled();
    const start = await page.evaluate(() => scrollY);
    const grip = (await page.locator(".queue-row >> nth=0").locator(".grip").boundingBox())!;
    await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await page.mouse.down();
    expect(await page.locator(".queue-drag-preview").count()).toBe(1);
    const scrolled: number[] = [];
    for (const y of [380, 385, 390]) {
      await page.mouse.move(grip.x + grip.width / 2, y);
      scrolled.push((await page.evaluate(() => scrollY)) - start);
    }
    await page.mouse.move(grip.x + grip.width / 2, 200);
    scrolled.push((await page.evaluate(() => scrollY)) - start);
    await page.mouse.up();
    await page.setViewportSize(VIEW);
    expect(scrolled).toEqual([18, 36, 54, 54]);
  });
});

describe("the Add files dialog", () => {
  beforeAll(async () => {
    await mountWorkspace();
    await page.getByRole("button", { name: "Choose files" }).click();
    await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
  });

  const dialogOpen = () => page.locator("dialog[open] #add-files-heading").count();

  it("Escape, the close button and the backdrop close it; the focus goes back to the + button", async () => {
    for (const how of ["Escape", "close", "backdrop"]) {
      await page.locator(".queue-panel .add-button").click();
      expect(await dialogOpen()).toBe(1);
      if (how === "Escape") await page.keyboard.press("Escape");
      else if (how === "close") await page.getByRole("button", { name: "Close add files" }).click();
      else await page.mouse.click(8, 8);
      expect(await dialogOpen()).toBe(0);
      expect(await focused()).toBe("Add files");
    }
  });

  it("a press inside the dialog released on the backdrop does not close it", async () => {
    await page.locator(".queue-panel .add-button").click();
    const heading = (await page.locator("#add-files-heading").boundingBox())!;
    await page.mouse.move(heading.x + 4, heading.y + 4);
    await page.mouse.down();
    await page.mouse.move(8, 8);
    await page.mouse.up();
    expect(await dialogOpen()).toBe(1);
    await page.keyboard.press("Escape");
  });

  it("inside the shell a drag over the dialog is taken without lighting the zone", async () => {
    await page.locator(".queue-panel .add-button").click();
    const seen = await page.evaluate(async () => {
      const data = new DataTransfer();
      data.items.add(new File(["x"], "x.png", { type: "image/png" }));
      const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
      document.querySelector(".drop-box")!.dispatchEvent(over);
      await new Promise(requestAnimationFrame);
      return { taken: over.defaultPrevented, lit: !!document.querySelector(".drop-box.highlighted") };
    });
    expect(seen).toEqual({ taken: true, lit: false });
    await page.keyboard.press("Escape");
  });
});
