// The main road of the workspace in headless Chromium with a fake shell: files chosen, queued
// with thumbnails, exported with progress and saved into a folder or handed over as downloads.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../test/browser";

let page: Page;

interface ShellLog {
  commands: string[];
  written: Array<{ name: string; conflict: string; size: number; typed: boolean }>;
  downloads: Array<{ name: string; size: number; type: string }>;
}

const shellLog = () => page.evaluate(() => (window as unknown as { __shellLog: ShellLog }).__shellLog);
const message = () => page.locator(".message-line").innerText();

async function mountWorkspace(options: object = {}) {
  page = await openPage();
  const mount = `import("/src/workspace/test-hosts/workspace.ts").then((module) => module.mountWorkspace(${JSON.stringify(options)}))`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector(".welcome", { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
}

async function chooseDestination(choice: "folder" | "download", policy?: "keep-both" | "skip") {
  await page.locator("button[aria-label^='Destination: ']").click();
  const dialog = page.locator("dialog[open]");
  await expect(dialog.locator("h2").innerText()).resolves.toBe("Export destination");
  if (choice === "folder") await dialog.getByRole("button", { name: "Choose folder…" }).click();
  else await dialog.getByRole("button", { name: /^Download/ }).click();
  if (policy) await dialog.locator("select").selectOption(policy);
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.waitForSelector("dialog", { state: "detached" });
}

async function exportAndWait(name: RegExp) {
  await page.getByRole("button", { name }).click();
  await page.waitForFunction(
    () => /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? ""),
    null,
    {
      timeout: 90_000,
    },
  );
  await page.waitForFunction(() => !document.querySelector(".export-button")?.hasAttribute("disabled"));
}

beforeAll(async () => {
  await mountWorkspace();
});

afterAll(async () => {
  await page?.close();
});

describe("workspace main road", () => {
  it("shows the welcome without a header, then queues the chosen files as rows with thumbnails", async () => {
    expect(await page.locator("header").count()).toBe(0);
    await page.getByRole("button", { name: "Choose files" }).click();
    await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
    expect(await page.locator(".queue-heading h2").innerText()).toBe("2 Files");
    expect(await page.locator("header h1[aria-current='page']").innerText()).toBe("Batch Editor");
    const thumbs = await page
      .locator(".queue-thumb img")
      .evaluateAll((images) =>
        images.map((image) => [image.getAttribute("alt"), (image as HTMLImageElement).src.split(";")[0]]),
      );
    expect(thumbs).toEqual([
      ["Preview of Harbour walk.webm", "data:image/jpeg"],
      ["Preview of Poster.png", "data:image/png"],
    ]);
    const outputs = await page.locator(".queue-row .output-filename span").allInnerTexts();
    expect(outputs).toEqual(["Harbour walk-vantrel.webm", "Poster-vantrel.png"]);
    expect(await page.locator("button[aria-label^='Destination: ']").innerText()).toBe("Download a ZIP");
  });

  it("exports with progress into the chosen folder, then keeps both, then skips", async () => {
    await chooseDestination("folder");
    expect(await page.locator("button[aria-label^='Destination: ']").innerText()).toBe("/home/user/Videos/Exports");

    await page.getByRole("button", { name: "Export 2 files" }).click();
    await page.waitForFunction(() =>
      [...document.querySelectorAll(".queue-status")].some((status) =>
        /^Exporting \d+%$/.test(status.textContent ?? ""),
      ),
    );
    await page.waitForFunction(
      () => /exports complete/.test(document.querySelector(".message-line")?.textContent ?? ""),
      null,
      {
        timeout: 90_000,
      },
    );
    // The save's message follows the run's summary once the folder writes are done.
    await page.waitForFunction(() => /Saved/.test(document.querySelector(".message-line")?.textContent ?? ""));
    expect(await message()).toBe(
      "2 of 2 exports complete. Saved 2 files to /home/user/Videos/Exports. Harbour walk-vantrel.webm, Poster-vantrel.png",
    );
    expect(await page.locator(".queue-status").allInnerTexts()).toEqual(["Complete", "Complete"]);
    expect(await page.locator("button.save-again").getAttribute("aria-label")).toBe("Save completed exports to folder");
    const first = await shellLog();
    expect(first.written.every((entry) => entry.typed && entry.size > 0 && entry.conflict === "keep-both")).toBe(true);

    await exportAndWait(/^Export 2 files$/);
    expect(await message()).toBe(
      "2 of 2 exports complete. Saved 2 files to /home/user/Videos/Exports. Harbour walk-vantrel (2).webm, Poster-vantrel (2).png",
    );

    await chooseDestination("folder", "skip");
    await exportAndWait(/^Export 2 files$/);
    expect(await message()).toBe("2 of 2 exports complete. Saved 0 files to /home/user/Videos/Exports · 2 skipped.");
  });

  it("renames one output through the file-name dialog", async () => {
    const names = () => page.locator(".queue-row .output-filename span").allInnerTexts();
    const rename = page.getByRole("button", { name: "Rename output for Poster.png" });

    // The batch pattern: the preview names the first item without a name of its own.
    await rename.click();
    await page.getByRole("radio", { name: "Batch filename pattern" }).check();
    const pattern = page.getByRole("textbox", { name: "File name pattern" });
    expect(await pattern.getAttribute("placeholder")).toBe("{name}-vantrel");
    await pattern.fill("{index}-{name}");
    await expect(page.locator("dialog .preview").innerText()).resolves.toBe("Preview: 01-Harbour walk.webm");
    await page.locator("dialog").getByRole("button", { name: "Save", exact: true }).click();
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await names()).toEqual(["01-Harbour walk.webm", "02-Poster.png"]);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Rename output for Poster.png",
    );

    // Cancel changes nothing; an empty pattern brings the default back.
    await rename.click();
    await page.getByRole("radio", { name: "Batch filename pattern" }).check();
    await pattern.fill("ignored");
    await page.locator("dialog").getByRole("button", { name: "Cancel", exact: true }).click();
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await names()).toEqual(["01-Harbour walk.webm", "02-Poster.png"]);
    await rename.click();
    await page.getByRole("radio", { name: "Batch filename pattern" }).check();
    await pattern.fill("");
    await pattern.press("Enter");
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await names()).toEqual(["Harbour walk-vantrel.webm", "Poster-vantrel.png"]);

    await rename.click();
    const field = page.getByRole("textbox", { name: "Name for Poster.png" });
    await expect(field.evaluate((input: HTMLInputElement) => input === document.activeElement)).resolves.toBe(true);
    await field.fill("cover {index}");
    await expect(page.locator("dialog .preview").innerText()).resolves.toBe("Preview: cover 02.png");
    await field.press("Enter");
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await names()).toEqual(["Harbour walk-vantrel.webm", "cover 02.png"]);

    // Clearing this file's own name shows the batch-pattern name before saving, and removes it.
    await rename.click();
    await expect(page.getByRole("textbox", { name: "Name for Poster.png" }).inputValue()).resolves.toBe(
      "cover {index}",
    );
    await page.getByRole("textbox", { name: "Name for Poster.png" }).fill("");
    await expect(page.locator("dialog .preview").innerText()).resolves.toBe("Preview: Poster-vantrel.png");
    await page.locator("dialog").getByRole("button", { name: "Save", exact: true }).click();
    expect(await names()).toEqual(["Harbour walk-vantrel.webm", "Poster-vantrel.png"]);

    await rename.click();
    await page.getByRole("textbox", { name: "Name for Poster.png" }).fill("cover {index}");
    await page.locator("dialog").getByRole("button", { name: "Save", exact: true }).click();
    expect(await names()).toEqual(["Harbour walk-vantrel.webm", "cover 02.png"]);
  });

  it("downloads several files as one ZIP and one file unchanged", async () => {
    await page.getByRole("combobox", { name: "Output type" }).selectOption("png");
    expect(await page.locator(".queue-row .output-filename span").allInnerTexts()).toEqual([
      "Harbour walk-vantrel.png",
      "cover 02.png",
    ]);
    await chooseDestination("download");
    await exportAndWait(/^Export 2 files$/);
    expect(await message()).toBe("2 of 2 exports complete.");
    expect(await page.locator("button.save-again").getAttribute("aria-label")).toBe("Download completed exports (ZIP)");
    await page.locator(".processing-log summary").click();
    expect(await page.locator(".processing-log summary").innerText()).toMatch(/^Processing log\(\d+\)$/);
    expect(await page.locator(".processing-log li").last().innerText()).toContain(
      "Download started: vantrel-exports.zip (2 files)",
    );

    await page.locator("button[title='Edit Poster.png']").click();
    expect(await page.locator("header h1[aria-current='page']").innerText()).toBe("File Editor");
    expect(await page.locator(".save-panel h2").innerText()).toBe("Save file");
    expect(await page.locator("button[aria-label^='Destination: ']").innerText()).toBe("Download file");
    await exportAndWait(/^Export file$/);
    expect(await message()).toBe("1 of 1 exports complete.");
    const downloads = (await shellLog()).downloads;
    expect(downloads.map((entry) => [entry.name, entry.type])).toEqual([
      ["vantrel-exports.zip", "application/zip"],
      ["cover 01.png", "image/png"],
    ]);
  });
});

describe("save panel placement", () => {
  it("floats while its place lies below the window, and docks back under the panels", async () => {
    await page?.close();
    await mountWorkspace();
    await page.setViewportSize({ width: 700, height: 600 });
    await page.getByRole("button", { name: "Choose files" }).click();
    await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
    for (const rows of [4, 6]) {
      await page.locator(".queue-panel .add-button").click();
      await page.locator("dialog[open]").getByRole("button", { name: "Add files", exact: true }).click();
      await page.waitForSelector(`.queue-row >> nth=${rows - 1}`, { timeout: 30_000 });
    }
    const placement = () =>
      page.evaluate(() => {
        const panel = document.querySelector(".save-panel")!;
        const box = panel.getBoundingClientRect();
        return {
          floating: panel.classList.contains("floating"),
          sticky: panel.classList.contains("sticky"),
          atBottom: Math.round(box.bottom) === innerHeight,
          visible: box.top < innerHeight && box.bottom > 0,
          banner: document.documentElement.style.getPropertyValue("--save-banner-height"),
          height: Math.round(box.height),
        };
      });
    await page.waitForFunction(() => document.querySelector(".save-panel")?.classList.contains("floating"));
    const floating = await placement();
    expect(floating).toMatchObject({ floating: true, sticky: true, atBottom: true });
    expect(floating.banner).toBe(`${floating.height}px`);

    await page.getByRole("button", { name: "Dock save panel" }).click();
    await page.waitForFunction(() => !document.querySelector(".save-panel")?.classList.contains("floating"));
    const docked = await placement();
    expect(docked).toMatchObject({ floating: false, sticky: false, visible: true, banner: "0px" });
    expect(await page.getByRole("button", { name: "Float save panel" }).getAttribute("title")).toBe(
      "Float while scrolling",
    );

    await page.getByRole("button", { name: "Float save panel" }).click();
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForFunction(() => document.querySelector(".save-panel")?.classList.contains("floating"));
    await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await page.waitForFunction(() => !document.querySelector(".save-panel")?.classList.contains("floating"));
    expect((await placement()).banner).toBe("0px");
  });
});

describe("destination dialog", () => {
  it("keeps the pending choice on a cancelled or failed folder dialog, and discards it on Cancel", async () => {
    await page?.close();
    await mountWorkspace({ picks: ["cancel", "fail", "folder"] });
    await page.getByRole("button", { name: "Choose files" }).click();
    await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
    const control = page.locator("button[aria-label^='Destination: ']");
    expect(await control.getAttribute("aria-label")).toBe("Destination: Download a ZIP");
    await control.click();
    const dialog = page.locator("dialog[open]");
    expect(await dialog.locator("#" + (await dialog.getAttribute("aria-describedby"))).innerText()).toBe(
      "Choose where Vantrel saves exports.",
    );
    const pressed = () =>
      dialog
        .locator(".destination-options button")
        .evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-pressed")));
    expect(await pressed()).toEqual(["true", "false"]);

    await dialog.getByRole("button", { name: "Choose folder…" }).click();
    await page.waitForTimeout(100);
    expect(await pressed()).toEqual(["true", "false"]);
    expect(await dialog.locator("[role=alert]").count()).toBe(0);

    await dialog.getByRole("button", { name: "Choose folder…" }).click();
    await expect(dialog.locator("[role=alert]").innerText()).resolves.toBe(
      "Could not open the folder picker. Try again.",
    );
    expect(await dialog.innerText()).not.toContain("Folder selection unavailable");

    await dialog.getByRole("button", { name: "Choose folder…" }).click();
    await dialog.locator(".folder-label").waitFor();
    expect(await dialog.locator("[role=alert]").count()).toBe(0);
    expect(await pressed()).toEqual(["false", "true"]);
    await dialog.getByRole("button", { name: "Cancel", exact: true }).click();
    await page.waitForSelector("dialog", { state: "detached" });
    expect(await control.innerText()).toBe("Download a ZIP");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(
      "Destination: Download a ZIP",
    );
  });

  it("follows the reduced-motion preference", async () => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.waitForFunction(() => document.querySelector(".vantrel")?.classList.contains("reduced-motion"));
    expect(await page.locator(".save-panel").evaluate((panel) => getComputedStyle(panel).transitionDuration)).toBe(
      "0s",
    );
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await page.waitForFunction(() => !document.querySelector(".vantrel")?.classList.contains("reduced-motion"));
  });
});
