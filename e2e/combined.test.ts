/**
 * A combined slideshow in the real window, as a user: two PNGs chosen in the GTK dialog, the
 * batch's Output type set to GIF, which makes them one combined GIF. The size panel compares the
 * two images with the one output, exactly once the combined preview is encoded; the export
 * downloads one GIF of that size, which ffprobe and ImageMagick open. Then the GIF's own fields:
 * 16 colours and two repeats, the file renamed through the save panel's name button; gifsicle
 * reads the colour table and the loop count of the download.
 * Sample media: two pictures made here with ImageMagick (flat colours, then a gradient).
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { formatByteSize } from "../interface/src/engine/estimates/byte-size";
import { answerDialog, sleep, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { chooseSetting, clickText, exportSingleOutput, typeInto } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

const sizePanel = (part: string) =>
  app.execute<string | undefined>(
    `return document.querySelector(".settings-aside .size-comparison ${part}")?.textContent.trim()`,
  );

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-combined-"));
  downloads = join(work, "Downloads");
  execFileSync("convert", ["-size", "640x480", "xc:#d03020", join(work, "Red.png")]);
  execFileSync("convert", ["-size", "640x480", "xc:#2040d0", join(work, "Blue.png")]);
  // Many colours, so that the table the GIF keeps is the one asked for.
  execFileSync("convert", ["-size", "640x480", "gradient:#ff0000-#0000ff", "-rotate", "90", join(work, "Ramp.png")]);
  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a combined GIF in the real window", () => {
  it("compares two images with one GIF, exactly once its preview is encoded, and exports that file", async () => {
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, "Red.png"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await app.click(await app.findElement("button.back-button"));
    await clickText(app, "button", "Add files");
    await clickText(app, "dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "Blue.png"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);

    await chooseSetting(app, "Output type", "gif");
    await app.waitFor(
      `return document.querySelector(".export-button")?.getAttribute("aria-label") === "Export GIF file"`,
    );
    expect(await sizePanel(".size-scope")).toBe("2 images → 1 GIF file");
    await app.waitFor(
      `return document.querySelector(".settings-aside .size-note")?.textContent === "Encoded combined preview · exact file size"`,
      [],
      60_000,
    );
    const shown = await sizePanel(".size-row div:last-child strong");
    expect(await sizePanel(".size-row div:last-child span")).toBe("Output size");
    if (shots) {
      await app.execute(
        `document.querySelector(".settings-aside .size-comparison").scrollIntoView({ block: "center" })`,
      );
      await app.screenshot(join(shots, "combined-gif-size.png"));
    }

    expect(await exportSingleOutput(app, 120_000)).toMatch(/^Combined export complete\./);
    const path = await waitForFile(downloads, "Combined images-vantrel.gif", 30_000);

    // The download is the preview the panel measured.
    const bytes = statSync(path).size;
    expect(shown).toBe(formatByteSize(bytes));
    expect(execFileSync("identify", ["-format", "%m %wx%h\n", path], { encoding: "utf8" }).split("\n")[0]).toBe(
      "GIF 640x480",
    );
    const seconds = Number(
      execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path], {
        encoding: "utf8",
      }),
    );
    // Each image is held for the default second.
    expect(Math.abs(seconds - 2)).toBeLessThanOrEqual(0.15);
  });

  it("keeps the GIF's colours and repeats, and saves it under the name given", async () => {
    await clickText(app, "button", "Add files");
    await clickText(app, "dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "Ramp.png"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 3`, [], 60_000);
    await chooseSetting(app, "Output type", "gif");
    await app.waitFor(
      `return document.querySelector(".export-button")?.getAttribute("aria-label") === "Export GIF file"`,
    );
    // A combined GIF takes its frame rate from the slideshow, not from a field of its own.
    const labels = await app.execute<string[]>(
      `return [...document.querySelectorAll(".settings-aside label")].map((l) => l.textContent.trim())`,
    );
    expect(labels.some((label) => label.startsWith("Frames per second"))).toBe(false);
    await chooseSetting(app, "Colors", "16");
    await chooseSetting(app, "Looping", "repeat");
    await app.waitFor(
      `return [...document.querySelectorAll(".settings-aside label")].some((l) => l.textContent.trim().startsWith("Repeats after first play"))`,
    );
    await chooseSetting(app, "Repeats after first play", "2");

    await clickText(app, ".save-panel button", "Rename output for Combined images");
    await typeInto(app, "dialog[open]", "Name for Combined images", "Sixteen colours");
    await clickText(app, "dialog[open] button", "Save");
    await app.waitFor(
      `return document.querySelector(".save-panel .output-filename")?.textContent.trim() === "Sixteen colours.gif"`,
    );
    if (shots) {
      await app.execute(
        `[...document.querySelectorAll(".settings-aside label")].find((l) => l.textContent.trim().startsWith("Colors"))?.scrollIntoView({ block: "center" })`,
      );
      await sleep(500);
      await app.screenshot(join(shots, "combined-gif-controls.png"));
    }

    expect(await exportSingleOutput(app, 120_000)).toMatch(/^Combined export complete\./);
    const path = await waitForFile(downloads, "Sixteen colours.gif", 30_000);
    const info = execFileSync("gifsicle", ["--info", path], { encoding: "utf8" });
    console.info(info);
    expect(info).toMatch(/^\s*\* .* 3 images/m);
    expect(info).toMatch(/loop count 2\b/);
    // Every colour table, global or per frame, holds the 16 colours asked for.
    const tables = [...info.matchAll(/color table \[(\d+)\]/g)].map((found) => Number(found[1]));
    expect(tables.length).toBeGreaterThan(0);
    expect(
      tables.every((size) => size === 16),
      tables.join(", "),
    ).toBe(true);
  });
});
