// The "Add files" dialog on its own in headless Chromium: what busy locks, the web-view drop
// zone (outside the shell), the sample picker and the message line.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;

interface DialogLog {
  calls: string[];
}

/** Mounts the dialog with `props` (test-hosts/add-files-dialog.ts). */
async function mountDialog(props: object) {
  await page.evaluate(
    `import("/src/workspace/test-hosts/add-files-dialog.ts").then((m) => m.mountAddFilesDialog(${JSON.stringify(props)}))`,
  );
}

const calls = () => page.evaluate(() => (window as unknown as { __dialog: DialogLog }).__dialog.calls);
const isOpen = () => page.locator("dialog[open]").count();

/**
 * Drags one file over the drop box and drops it; answers whether the dialog took the drag and
 * whether the zone lit up. (A drop effect set on a script-made drag is not kept by the engine:
 * the real window's drop covers that.)
 */
const dragAndDrop = () =>
  page.evaluate(async () => {
    const data = new DataTransfer();
    data.items.add(new File(["x"], "dropped.png", { type: "image/png" }));
    const box = document.querySelector(".drop-box")!;
    const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
    box.dispatchEvent(over);
    await new Promise(requestAnimationFrame);
    const seen = { taken: over.defaultPrevented, lit: !!document.querySelector(".drop-box.highlighted") };
    box.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    return seen;
  });

beforeAll(async () => {
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
});

describe("the Add files dialog", () => {
  it("while busy: every control off, the button reads Opening…, Escape and the backdrop leave it open", async () => {
    await mountDialog({ busy: true, acceptWebDrop: true });
    expect(await page.locator("dialog[open] button:not(:disabled), dialog[open] select:not(:disabled)").count()).toBe(
      0,
    );
    expect(await page.locator(".drop-box button.primary").innerText()).toBe("Opening…");
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 5);
    expect(await dragAndDrop()).toEqual({ taken: true, lit: false });
    expect(await isOpen()).toBe(1);
    expect(await calls()).toEqual([]);
  });

  it("outside the shell takes dropped files; the focus goes back to the opener on closing", async () => {
    await mountDialog({ busy: false, acceptWebDrop: true });
    expect(await dragAndDrop()).toEqual({ taken: true, lit: true });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await page.locator(".drop-box.highlighted").count()).toBe(0);
    await page.getByRole("button", { name: "Add files", exact: true }).click();
    await page.keyboard.press("Escape");
    expect(await calls()).toEqual(["drop dropped.png", "pick", "close"]);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("opener");
  });

  it("choosing a sample calls it by id and puts the picker back on its first option", async () => {
    await mountDialog({ busy: false, acceptWebDrop: false, message: "clip.mov: Could not read this file." });
    const picker = page.getByRole("combobox", { name: "Add sample files" });
    expect(
      await picker.locator("optgroup").evaluateAll((groups) => groups.map((g) => g.getAttribute("label"))),
    ).toEqual(["Video", "Audio"]);
    await picker.selectOption("music");
    expect(await picker.evaluate((select: HTMLSelectElement) => select.selectedIndex)).toBe(0);
    expect(await page.locator(".add-message").innerText()).toBe("clip.mov: Could not read this file.");
    const link = page.getByRole("link", { name: "Sample credits" });
    expect([
      await link.getAttribute("href"),
      await link.getAttribute("target"),
      await link.getAttribute("rel"),
    ]).toEqual(["/sample-credits.html", "_blank", "noopener noreferrer"]);
    expect(await calls()).toEqual(["sample music"]);
  });
});
