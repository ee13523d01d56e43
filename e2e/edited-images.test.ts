/**
 * Edited images and audio previews in the real window, as a user: "remove the background" on a
 * flat image says why it failed and offers the generative edit; on a photo with a clear subject
 * the edited PNG is shown in the comparison view (zoom and divider), beside the batch's queue or
 * in the file editor, and "keep" adds it as a new item; a 32-bit WAV still gets its encoded
 * output section and estimate. Sample media made here: with ImageMagick a flat blue 800 × 600
 * PNG and a shaded orange disc (a radial gradient cut to a circle) on a light grey 1200 × 900
 * background saved as JPEG quality 92; with sox three seconds of a 440 Hz sine as 32-bit signed
 * integer PCM.
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { answerDialog, sleep } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { clickText as clickTextIn } from "./page-driving";

let app: App;
let work: string;
const shots = process.env.VANTREL_SCREENSHOTS;
const ENTER = "\uE007";
const BOX = ".assist-panel textarea";
const CUTOUT_FAILED = "This cutout works best with a solid background and a distinct subject.";
const CUTOUT_REASON = "Local cutout could not isolate the subject in these images.";
const EDITED_CAPTION = "Edited image · keep as a new version to export it.";

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const clickText = (selector: string, text: string) => clickTextIn(app, selector, text, 60_000);
const text = (selector: string) =>
  app.execute<string | null>(`return document.querySelector(arguments[0])?.textContent.trim() ?? null`, [selector]);

async function typeRequest(request: string) {
  await app.waitFor(`return !document.querySelector(arguments[0])?.disabled`, [BOX], 60_000);
  await app.click(await app.findElement(BOX));
  // A file's editor may show the batch's request text; the request replaces it.
  await app.execute(
    `const box = document.querySelector(arguments[0]); box.value = ""; box.dispatchEvent(new Event("input", { bubbles: true }))`,
    [BOX],
  );
  await app.keys(request);
  await app.waitFor(`return document.querySelector(arguments[0]).value === arguments[1]`, [BOX, request]);
  await app.keys([ENTER]);
}

/** Adds one file through the add-files dialog: from the welcome, or from the batch's "+" button. */
async function addFile(name: string) {
  if (await app.execute<boolean>(`return Boolean(document.querySelector("button.choose-files"))`)) {
    await app.click(await app.findElement("button.choose-files"));
  } else {
    await clickText("button", "Add files");
    await clickText("dialog[open] button.primary", "Add files");
  }
  await answerDialog("Add files to Vantrel", join(work, name));
}

const toBatch = async () => {
  await app.click(await app.findElement("button.back-button"));
  await app.waitFor(`return document.querySelector("header h1")?.textContent === "Batch Editor"`, [], 30_000);
};
const inEditor = (name: string) =>
  app.waitFor(
    `return document.querySelector("header h1")?.textContent === "File Editor" && document.querySelector(".file-editor h2")?.textContent === arguments[0]`,
    [name],
    60_000,
  );

/** The classes of the assistant section's parts under its card, in page order. */
const belowCard = () =>
  app.execute<string[]>(
    `const wanted = ["stop-edits", "assist-status", "generative-offer", "edited-preview-actions", "problems", "assist-message"];
     return [...document.querySelectorAll(".assist-panel > *")].flatMap((e) => wanted.filter((c) => e.classList.contains(c)));`,
  );

/** What the comparison view in `scope` shows of an edited image, after one step of zoom. */
async function comparisonOf(scope: string) {
  const inside = (selector: string) => `${scope} ${selector}`;
  await app.waitFor(
    `return document.querySelector(arguments[0])?.complete === true`,
    [inside("img[alt='Edited image preview']")],
    30_000,
  );
  const divider = await app.execute<boolean>(`return Boolean(document.querySelector(arguments[0]))`, [
    inside("input[aria-label='Comparison divider']"),
  ]);
  const caption = await text(inside("p.caption"));
  const label = await text(inside(".compare-label.right"));
  await app.click(await app.findElement(inside("button[aria-label='Zoom in']")));
  await sleep(300);
  const zoom = await text(inside("button[aria-label='Reset preview zoom']"));
  return { divider, caption, label, zoom };
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-edited-images-"));
  const run = (command: string, args: string[]) => execFileSync(command, args, { cwd: work });
  run("convert", ["-size", "800x600", "xc:#4a78b0", "Flat.png"]);
  run("convert", [
    "-size",
    "1200x900",
    "xc:#eeeeea",
    "(",
    "-size",
    "520x520",
    "radial-gradient:#f6b266-#8a3412",
    "(",
    "-size",
    "520x520",
    "xc:black",
    "-fill",
    "white",
    "-draw",
    "circle 260,260 260,6",
    ")",
    "-alpha",
    "off",
    "-compose",
    "copy_opacity",
    "-composite",
    ")",
    "-gravity",
    "center",
    "-compose",
    "over",
    "-composite",
    "-quality",
    "92",
    "Vase.jpg",
  ]);
  run("sox", ["-n", "-b", "32", "-e", "signed-integer", "Tone32.wav", "synth", "3", "sine", "440"]);
  ({ app } = await startWorkspace(work, join(work, "Downloads")));
}, 120_000);

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("edited images in the real window", () => {
  it("“remove the background” on a flat image says why and offers the premium edit", async () => {
    await addFile("Flat.png");
    await inEditor("Flat.png");
    await typeRequest("remove the background");
    await app.waitFor(
      `return Boolean(document.querySelector("[aria-label='Premium conversion'] [role=alert]"))`,
      [],
      60_000,
    );
    expect(await text(".assist-message")).toBe(CUTOUT_FAILED);
    const box = await text("[aria-label='Premium conversion']");
    expect(box).toContain("Premium conversion");
    expect(box).toContain(CUTOUT_REASON);
    expect(box).toContain("Flat.png");
    expect(
      await app.execute(`return document.querySelector("[aria-label='Premium conversion'] button.primary").disabled`),
    ).toBe(true);
    expect(await belowCard()).toEqual(["assist-status", "generative-offer", "assist-message"]);
    await shot("cutout-failed-offer");
    await clickText("[aria-label='Premium conversion'] button", "Cancel");
    await app.waitFor(`return !document.querySelector("[aria-label='Premium conversion']")`);
  });

  it("on a batch shows the edited photo in its own comparison before the queue, and keeps it", async () => {
    await toBatch();
    await addFile("Vase.jpg");
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);
    await typeRequest("remove the background");
    await app.waitFor(`return Boolean(document.querySelector(".edited-comparison"))`, [], 120_000);
    await app.waitFor(
      `return Boolean(document.querySelector("[aria-label='Premium conversion'] [role=alert]"))`,
      [],
      60_000,
    );
    // The comparison comes first in the left column, headed by its source's name.
    const left = await app.execute<string[]>(
      `return [...document.querySelector(".workspace-left").children].map((e) => e.getAttribute("aria-label") ?? e.className)`,
    );
    expect(left.slice(0, 2)).toEqual(["AI image comparison", "Media workspace"]);
    expect(await text(".edited-comparison h2")).toBe("Vase.jpg");
    expect(await text(".assist-message")).toBe("1 local previews ready.");
    expect(await belowCard()).toEqual([
      "assist-status",
      "generative-offer",
      "edited-preview-actions",
      "assist-message",
    ]);
    const shown = await comparisonOf(".edited-comparison");
    expect(shown).toMatchObject({
      divider: true,
      caption: EDITED_CAPTION,
      label: "Edited output",
    });
    expect(shown.zoom).toMatch(/^\d+%$/);
    expect(await app.execute(`return document.querySelector(".export-button").disabled`)).toBe(true);
    await app.execute(`document.querySelector(".assist-panel").scrollIntoView()`);
    await shot("batch-edited-comparison");

    // Nothing is kept while the generative edit is on offer; once it is cancelled, keeping works.
    expect(await app.execute(`return document.querySelector(".keep-previews").disabled`)).toBe(true);
    await clickText("[aria-label='Premium conversion'] button", "Cancel");
    await clickText(".edited-preview-actions button", "Keep 1 version");
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 3`, [], 60_000);
    expect(await text(".assist-announcement")).toBe("Edited version kept");
    expect(await app.execute(`return Boolean(document.querySelector(".edited-comparison"))`)).toBe(false);
    const rows = await app.execute<string[]>(
      `return [...document.querySelectorAll(".queue-row")].map((row) => row.textContent)`,
    );
    expect(rows.some((row) => row.includes("Vase-cutout.png"))).toBe(true);
  });

  it("in the file editor shows the edited photo as the file's output, and keeps it as a new version", async () => {
    await clickText("button", "Edit Vase.jpg");
    await inEditor("Vase.jpg");
    await typeRequest("remove the background");
    await app.waitFor(
      `return Boolean(document.querySelector(".file-preview img[alt='Edited image preview']"))`,
      [],
      120_000,
    );
    expect(await text(".assist-announcement")).toBe("Edited preview ready to review");
    expect(await app.execute(`return Boolean(document.querySelector(".edited-comparison"))`)).toBe(false);
    const shown = await comparisonOf(".file-preview");
    expect(shown).toMatchObject({
      divider: true,
      caption: EDITED_CAPTION,
      label: "Edited output",
    });
    expect(shown.zoom).toMatch(/^\d+%$/);
    await app.execute(`document.querySelector(".file-preview").scrollIntoView()`);
    await shot("editor-edited-comparison");

    // A keystroke in the request box discards the preview and its announcement.
    await app.click(await app.findElement(".assist-toggle"));
    await app.click(await app.findElement(BOX));
    await app.keys("x");
    await app.waitFor(`return !document.querySelector(".file-preview img[alt='Edited image preview']")`, [], 10_000);
    expect(await text(".assist-announcement")).toBeNull();
    await app.keys(["\uE003"]);
    await typeRequest("remove the background");
    await app.waitFor(`return Boolean(document.querySelector(".keep-previews"))`, [], 120_000);
    await clickText(".edited-preview-actions button", "Keep as new version");
    await inEditor("Vase-cutout.png");
    expect(await text(".assist-message")).toBe("Edited version kept.");
  });
});

describe("a 32-bit WAV in the real window", () => {
  it("keeps its encoded output section and estimate", async () => {
    await toBatch();
    await addFile("Tone32.wav");
    await clickText("button", "Edit Tone32.wav");
    await inEditor("Tone32.wav");
    await app.waitFor(
      `return Boolean(document.querySelector(".file-preview [aria-label='Output audio']")?.getAttribute("src"))`,
      [],
      60_000,
    );
    expect(await text(".file-preview h3")).toBe("Listen before exporting");
    const size = await text(".file-preview .size-comparison");
    expect(size).toMatch(/Estimated output\s*≈ [\d.]+ KB/);
    // What the web view's players make of the source and of the encoded section, for the record.
    await sleep(5_000);
    const players = await app.execute<string>(
      `const state = (a) => a ? "readyState " + a.readyState + (a.error ? ", error " + a.error.code : "") : "none";
       return ["Original audio", "Output audio"].map((name) => name + ": " + state(document.querySelector("[aria-label='" + name + "']"))).join("; ")
         + (document.querySelector(".source-unplayable") ? "; note shown" : "");`,
    );
    console.info(`players after 5 s: ${players}`);
    await app.execute(`document.querySelector(".file-preview").scrollIntoView()`);
    await shot("wav32-audio-preview");
  });
});
