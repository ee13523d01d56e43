/**
 * The workspace in the real window, used as a user would: files chosen in the GTK dialog, queued
 * with thumbnails, an output format chosen, exported with progress, saved into a folder chosen
 * in the destination dialog (again with "Keep both" and with "Skip existing files"), and handed
 * over as downloads (one file, then several as a ZIP) into the Downloads folder, and files dropped
 * on the window from a GTK drag source. Every output is opened again with ffprobe or ImageMagick.
 * Sample media: tools/make-workspace-samples.sh.
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, dragFilesOntoWindow, sleep, waitForFile } from "./file-driving";
import { repoRoot, startWorkspace, type App } from "./harness";

let app: App;
let work: string;
let samples: string;
let folder: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

// Clicks the first element that matches `selector` and whose text or accessible label matches.
async function clickWhere(selector: string, label?: string) {
  const found = await app.waitFor<boolean>(
    `const [selector, label] = arguments;
     return [...document.querySelectorAll(selector)].some((element) =>
       !label || element.textContent.trim() === label || element.getAttribute("aria-label") === label);`,
    [selector, label ?? null],
  );
  expect(found).toBe(true);
  const ids = await app.findElements(selector);
  for (const id of ids) {
    if (!label) return app.click(id);
    const matches = await app.execute<boolean>(
      `const [element, label] = arguments;
       return element.textContent.trim() === label || element.getAttribute("aria-label") === label;`,
      [{ "element-6066-11e4-a52e-4f735466cecf": id }, label],
    );
    if (matches) return app.click(id);
  }
  throw new Error(`no ${selector} labelled ${label}`);
}

const message = () => app.execute<string>(`return document.querySelector(".message-line")?.textContent ?? ""`);

async function waitForRun(): Promise<string> {
  await app.waitFor(
    `return /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
    [],
    120_000,
  );
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
  return message();
}

async function chooseOutputType(value: string) {
  await app.execute(
    `const select = document.querySelector(".settings-aside select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    [value],
  );
}

async function openDestination() {
  await clickWhere("button[aria-label^='Destination: ']");
  await app.waitFor(`return document.querySelector("dialog[open] h2")?.textContent === "Export destination"`);
}

async function saveDialog() {
  await clickWhere("dialog[open] button[type=submit]", "Save");
  await app.waitFor(`return !document.querySelector("dialog")`);
}

async function choosePolicy(value: "keep-both" | "skip") {
  await app.execute(
    `const select = document.querySelector("dialog[open] select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    [value],
  );
}

function filesIn(dir: string): string[] {
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => !name.endsWith(".wkdownload") && statSync(join(dir, name)).size > 0)
    .sort();
}

function probe(path: string): string {
  return execFileSync(
    "ffprobe",
    ["-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height", "-of", "compact=p=0:nk=1", path],
    { encoding: "utf8" },
  ).trim();
}

function identify(path: string): string {
  return execFileSync("identify", ["-format", "%m %wx%h", path], {
    encoding: "utf8",
  }).trim();
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-workspace-"));
  samples = join(work, "samples");
  folder = join(work, "Exports");
  downloads = join(work, "Downloads");
  mkdirSync(folder);
  execFileSync(join(repoRoot, "tools", "make-workspace-samples.sh"), [samples]);
  ({ app } = await startWorkspace(work, downloads));
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("workspace in the real window", () => {
  it("adds a video and a PNG through the GTK dialog as rows with thumbnails", async () => {
    await shot("welcome");
    await clickWhere("button.choose-files");
    await answerDialog("Add files to Vantrel", join(samples, "Harbour walk.mp4"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);

    await clickWhere("button.back-button");
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 1`);
    await clickWhere("button[aria-label='Add files']");
    await clickWhere("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(samples, "Poster.png"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);

    const rows = await app.execute<string[][]>(
      `return [...document.querySelectorAll(".queue-row")].map((row) => [
         row.querySelector(".queue-name").textContent,
         (row.querySelector(".queue-thumb img")?.getAttribute("src") ?? "").split(";")[0],
         row.querySelector(".output-filename span").textContent]);`,
    );
    expect(rows).toEqual([
      ["Harbour walk.mp4", "data:image/jpeg", "Harbour walk-vantrel.mp4"],
      ["Poster.png", "data:image/png", "Poster-vantrel.png"],
    ]);
    expect(await app.execute(`return document.querySelector(".queue-heading h2").textContent.trim()`)).toBe("2 Files");
    await shot("queue");
  });

  it("with the default destination, downloads one file and then several as a ZIP into Downloads", async () => {
    // The video leaves as WebM: chosen in its file editor.
    await clickWhere("button[title='Edit Harbour walk.mp4']");
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`);
    await chooseOutputType("webm");
    await app.waitFor(
      `return document.querySelector(".output-filename span")?.textContent === "Harbour walk-vantrel.webm"`,
    );
    await clickWhere("button.back-button");
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`);

    await clickWhere("button[title='Edit Poster.png']");
    await app.waitFor(`return document.querySelector(".save-panel h2")?.textContent === "Save file"`);
    expect(await app.execute(`return document.querySelector("button[aria-label^='Destination: ']").textContent`)).toBe(
      "Download file",
    );
    await clickWhere(".export-button");
    expect(await waitForRun()).toBe("1 of 1 exports complete.");
    await waitForFile(downloads, "Poster-vantrel.png", 30_000);
    expect(identify(join(downloads, "Poster-vantrel.png"))).toBe("PNG 480x320");
    await sleep(500);
    await shot("file-editor");

    await clickWhere("button.back-button");
    await app.waitFor(
      `return document.querySelector("button[aria-label^='Destination: ']")?.textContent === "Download a ZIP"`,
    );
    await clickWhere(".export-button");
    const sawProgress = await app.waitFor<boolean>(
      `return [...document.querySelectorAll(".queue-status")].some((s) => /^Exporting \\d+%$/.test(s.textContent))`,
      [],
      60_000,
    );
    expect(sawProgress).toBe(true);
    await shot("exporting");
    expect(await waitForRun()).toBe("2 of 2 exports complete.");
    await waitForFile(downloads, "vantrel-exports.zip", 30_000);
    const unpacked = join(work, "unzipped");
    execFileSync("unzip", ["-q", join(downloads, "vantrel-exports.zip"), "-d", unpacked]);
    expect(readdirSync(unpacked).sort()).toEqual(["Harbour walk-vantrel.webm", "Poster-vantrel.png"]);
    expect(probe(join(unpacked, "Harbour walk-vantrel.webm"))).toBe("vp9|video|640|360\nopus|audio");
    expect(identify(join(unpacked, "Poster-vantrel.png"))).toBe("PNG 480x320");
    const log = await app.execute<string>(`return document.querySelector(".processing-log").textContent`);
    expect(log).toContain("Download started: Poster-vantrel.png");
    expect(log).toContain("Download started: vantrel-exports.zip (2 files)");
  });

  it("saves into a folder chosen in the destination dialog", async () => {
    await openDestination();
    await clickWhere("dialog[open] .destination-options button", "Choose folder…");
    await answerDialog("Choose Vantrel export folder", folder);
    await app.waitFor(`return document.querySelector("dialog[open] .folder-label")?.textContent === arguments[0]`, [
      folder,
    ]);
    await saveDialog();

    await clickWhere(".export-button");
    expect(await waitForRun()).toBe(
      `2 of 2 exports complete. Saved 2 files to ${folder}. Harbour walk-vantrel.webm, Poster-vantrel.png`,
    );
    expect(filesIn(folder)).toEqual(["Harbour walk-vantrel.webm", "Poster-vantrel.png"]);
    expect(probe(join(folder, "Harbour walk-vantrel.webm"))).toBe("vp9|video|640|360\nopus|audio");
    expect(identify(join(folder, "Poster-vantrel.png"))).toBe("PNG 480x320");
  });

  it("keeps both names on a second export and reports skips with Skip existing files", async () => {
    await clickWhere(".export-button");
    expect(await waitForRun()).toBe(
      `2 of 2 exports complete. Saved 2 files to ${folder}. Harbour walk-vantrel (2).webm, Poster-vantrel (2).png`,
    );
    expect(probe(join(folder, "Harbour walk-vantrel (2).webm"))).toBe("vp9|video|640|360\nopus|audio");
    expect(identify(join(folder, "Poster-vantrel (2).png"))).toBe("PNG 480x320");

    await openDestination();
    await choosePolicy("skip");
    await saveDialog();
    await clickWhere(".export-button");
    expect(await waitForRun()).toBe(`2 of 2 exports complete. Saved 0 files to ${folder} · 2 skipped.`);
    expect(filesIn(folder)).toHaveLength(4);
  });

  it("adds files dropped on the window to the queue", async () => {
    await dragFilesOntoWindow(
      [join(samples, "Poster.png"), join(samples, "Harbour walk.mp4")],
      { x: 0.5, y: 0.4 },
      async () => {
        await app.waitFor(`return document.querySelectorAll(".queue-row").length === 4`, [], 60_000);
      },
    );
    const names = await app.execute<string[]>(
      `return [...document.querySelectorAll(".queue-row .output-filename span")].map((name) => name.textContent)`,
    );
    expect(names).toEqual([
      "Harbour walk-vantrel.webm",
      "Poster-vantrel.png",
      "Poster-vantrel (2).png",
      "Harbour walk-vantrel.mp4",
    ]);
    expect(await app.execute(`return document.querySelector(".queue-heading h2").textContent.trim()`)).toBe("4 Files");
    expect(await app.url()).toMatch(/^vantrel:\/\/localhost\//);
  });

  it("refuses a GIF whose image data loops and keeps working; a slow GIF is drawn off the page's thread", async () => {
    const hang = join(work, "loop.gif");
    writeFileSync(
      hang,
      Buffer.from(
        "47494638396104000400800000000000ffffff2c0000000004000400000206ffffff7f0000002c00000000010001000002024401003b",
        "hex",
      ),
    );
    // 40 full 2,000 × 2,000 frames without pixel data, each disposed to the background.
    const le = (n: number) => [n & 255, n >> 8];
    const slow = [...Buffer.from("GIF89a"), ...le(2_000), ...le(2_000), 0x80, 0, 0, 0, 0, 0, 255, 255, 255];
    for (let i = 0; i < 40; i++)
      slow.push(0x21, 0xf9, 4, 8, 10, 0, 0, 0, 0x2c, 0, 0, 0, 0, ...le(2_000), ...le(2_000), 0, 2, 1, 0x2c, 0);
    slow.push(0x3b);
    writeFileSync(join(work, "empty frames.gif"), Buffer.from(slow));

    const rows = () => app.execute<number>(`return document.querySelectorAll(".queue-row").length`);
    const before = await rows();
    await clickWhere("button[aria-label='Add files']");
    await clickWhere("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", hang);
    await app.waitFor(
      `return (document.querySelector(".message-line")?.textContent ?? "").includes("loop.gif")`,
      [],
      20_000,
    );
    expect(await message()).toContain("Image cannot be decoded.");
    expect(await rows()).toBe(before);

    // The refused file left the "Add files" dialog open.
    await clickWhere("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "empty frames.gif"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === ${before + 1}`, [], 60_000);
    const row = await app.execute<string[]>(
      `const row = [...document.querySelectorAll(".queue-row")].at(-1);
       return [row.querySelector(".queue-name").textContent, (row.querySelector(".queue-thumb img")?.getAttribute("src") ?? "").split(";")[0]];`,
    );
    expect(row).toEqual(["empty frames.gif", "data:image/png"]);
  });
});
