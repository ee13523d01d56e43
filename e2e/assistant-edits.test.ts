/**
 * The assistant's on-device work in the real window, as a user: "under 250 KB" typed for a batch
 * of two 12-megapixel photos sets each one's format and quality from real test encodes, and the
 * exported files are under 250,000 bytes; "remove the white background" on a product shot gives
 * an edited PNG shown as the file's output in its comparison, kept as a new item, whose exported corners are
 * transparent; the processing log lists the steps. Sample media made here with ImageMagick: two
 * seeded fractal plasmas of 4000 × 3000 saved as JPEG quality 92 (photo-like detail everywhere),
 * and a red box with a dark disc on white, 1200 × 900, saved as JPEG quality 92.
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { answerDialog, sleep, waitForFile } from "./file-driving";
import { repoRoot, startWorkspace, type App } from "./harness";
import { clickText as clickTextIn } from "./page-driving";

// The requests are typed into the assistant panel; until the workspace shows it, there is
// nothing to type into.
const panelBuilt = existsSync(join(repoRoot, "interface/src/workspace/assistant/AssistPanel.svelte"));

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;
const ENTER = "\uE007";
const BOX = ".assist-panel textarea";
const PHOTOS = ["Harbour.jpg", "Meadow.jpg"];

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const clickText = (selector: string, text: string) => clickTextIn(app, selector, text, 60_000);

async function typeRequest(text: string) {
  await app.waitFor(`return !document.querySelector(arguments[0])?.disabled`, [BOX], 60_000);
  await app.click(await app.findElement(BOX));
  await app.keys(text);
  await app.waitFor(`return document.querySelector(arguments[0]).value === arguments[1]`, [BOX, text]);
  await app.keys([ENTER]);
}

/** Waits until the panel is idle again (its box enabled) after a run that takes a while. */
async function waitForPanel(timeoutMs = 180_000) {
  await sleep(500);
  await app.waitFor(`return !document.querySelector(arguments[0])?.disabled`, [BOX], timeoutMs);
}

async function exportAndWait() {
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
  await app.click(await app.findElement(".export-button"));
  await app.waitFor(
    `return /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
    [],
    240_000,
  );
}

const identify = (path: string, format: string) =>
  execFileSync("identify", ["-format", format, path], {
    encoding: "utf8",
  }).trim();

beforeAll(async () => {
  if (!panelBuilt) return;
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-assistant-edits-"));
  downloads = join(work, "Downloads");
  for (const [index, name] of PHOTOS.entries()) {
    execFileSync("convert", [
      "-seed",
      String(3 + index),
      "-size",
      "4000x3000",
      "plasma:fractal",
      "-quality",
      "92",
      join(work, name),
    ]);
  }
  execFileSync("convert", [
    "-size",
    "1200x900",
    "xc:white",
    "-fill",
    "#b03020",
    "-draw",
    "roundrectangle 380,220 820,680 40,40",
    "-fill",
    "#303030",
    "-draw",
    "circle 600,450 600,560",
    "-quality",
    "92",
    join(work, "Product.jpg"),
  ]);
  ({ app } = await startWorkspace(work, downloads));
}, 120_000);

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe.skipIf(!panelBuilt)("on-device assistant work in the real window", () => {
  it("“under 250 KB” on two 12-megapixel photos exports both under 250,000 bytes", async () => {
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, PHOTOS[0]!));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await app.click(await app.findElement("button.back-button"));
    await clickText("button", "Add files");
    await clickText("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, PHOTOS[1]!));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);
    await shot("comparison-rows");

    await typeRequest("optimize these images for under 250 KB each");
    await waitForPanel();
    const applied = await app.execute<string>(
      `return document.querySelector("[role=status][aria-label='Applied settings']")?.textContent ?? ""`,
    );
    expect(applied).toContain("Applied settings to 2 images");
    expect(applied).toContain("under 250 KB");
    const rows = await app.execute<string[]>(
      `return [...document.querySelectorAll(".queue-row .file-comparison")].map((c) => c.textContent.replace(/\\s+/g, " ").trim())`,
    );
    for (const row of rows) expect(row).toMatch(/JPG · [\d.]+ MB .*JPG · .*4000 × 3000/);
    const marked = await app.execute<string[]>(
      `return [...document.querySelectorAll(".queue-row .file-comparison .changed")].map((e) => e.textContent)`,
    );
    expect(marked.every((text) => text.startsWith("≈ "))).toBe(true);
    await shot("size-target-comparison");

    await exportAndWait();
    const zip = await waitForFile(downloads, "vantrel-exports.zip", 180_000);
    const unpacked = join(work, "unzipped");
    execFileSync("unzip", ["-q", zip, "-d", unpacked]);
    const names = readdirSync(unpacked).sort();
    expect(names).toEqual(["Harbour-vantrel.jpg", "Meadow-vantrel.jpg"]);
    for (const name of names) {
      expect(statSync(join(unpacked, name)).size).toBeLessThan(250_000);
      expect(identify(join(unpacked, name), "%m %wx%h")).toBe("JPEG 4000x3000");
    }
  });

  it("“remove the white background” keeps a PNG with transparent corners as a new item", async () => {
    await clickText("button", "Add files");
    await clickText("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "Product.jpg"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 3`, [], 60_000);
    await clickText("button", "Edit Product.jpg");
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);

    await typeRequest("remove the white background");
    await app.waitFor(`return Boolean(document.querySelector(".edited-preview-actions .keep-previews"))`, [], 120_000);
    expect(await app.execute(`return document.querySelector(".assist-announcement")?.textContent`)).toBe(
      "Edited preview ready to review",
    );
    // The file editor's comparison shows the edited image as the file's output.
    expect(
      await app.execute(`return Boolean(document.querySelector(".file-preview img[alt='Edited image preview']"))`),
    ).toBe(true);
    expect(await app.execute(`return document.querySelector(".export-button").disabled`)).toBe(true);
    await app.execute(`document.querySelector(".assist-panel").scrollIntoView()`);
    await shot("cutout-preview");
    await clickText(".edited-preview-actions button", "Keep as new version");
    await app.waitFor(
      `return document.querySelector(".file-editor h2")?.textContent === "Product-cutout.png"`,
      [],
      60_000,
    );
    expect(
      await app.execute(
        `return [".assist-announcement", ".assist-message"].map((s) => document.querySelector(s)?.textContent.trim())`,
      ),
    ).toEqual(["Edited version kept", "Edited version kept."]);

    await exportAndWait();
    const png = await waitForFile(downloads, "Product-cutout-vantrel.png", 180_000);
    expect(identify(png, "%m %wx%h")).toBe("PNG 1200x900");
    const corners = identify(
      png,
      "%[fx:p{0,0}.a] %[fx:p{w-1,0}.a] %[fx:p{0,h-1}.a] %[fx:p{w-1,h-1}.a] %[fx:p{600,450}.a]",
    );
    expect(corners).toBe("0 0 0 0 1");

    await clickText(
      ".processing-log summary",
      await app.execute<string>(`return document.querySelector(".processing-log summary").textContent.trim()`),
    );
    await app.waitFor(`return document.querySelector(".processing-log details").open`);
    await app.execute(`document.querySelector(".processing-log").scrollIntoView()`);
    const log = await app.execute<string[]>(
      `return [...document.querySelectorAll(".processing-log li .log-detail")].map((e) => e.textContent)`,
    );
    expect(log).toEqual(
      expect.arrayContaining([
        "Encoding in the browser and measuring each result against the requested settings.",
        expect.stringMatching(/^Harbour\.jpg → JPG, 4000 × 3000, [\d,]+ bytes\.$/),
        expect.stringMatching(/^Meadow\.jpg → JPG, 4000 × 3000, [\d,]+ bytes\.$/),
        "Built-in rules parsed the prompt on this device. Matched local background removal. 0 API tokens.",
        "Applying a local pixel edit. 0 API tokens.",
        expect.stringMatching(/^Created Product-cutout\.png \([\d,]+ bytes\)\.$/),
      ]),
    );
    await shot("processing-log");
  });
});
