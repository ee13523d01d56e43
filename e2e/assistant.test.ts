/**
 * The assistant panel in the real window, as a user: requests typed into "Ask Vantrel AI" for a
 * still ("1200px wide jpeg", "under 250 KB") and for a video (a GIF meme with two caption lines,
 * then a square crop), each kept in the history; an entry edited to the same text rewinds and
 * runs the later ones again to the same settings; the meme GIF exported and one of its frames
 * read with ImageMagick for the captions. Sample media: made here with ImageMagick (a plasma
 * still) and Debian's ffmpeg (a flat dark clip, so the white captions stand out).
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, appWindow, sleep, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";

let app: App;
let work: string;
let downloads: string;
let config: string;
let windowId: string;
const shots = process.env.VANTREL_SCREENSHOTS;

const ENTER = "\uE007";
const SHIFT = "\uE008";
const BOX = ".assist-panel textarea";

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

/** Screenshots of the window 1180 and 520 pixels wide; it is 1180 wide again afterwards. */
async function shotsAtWidths(name: string) {
  for (const width of [1180, 520]) {
    xdotool("windowsize", "--sync", windowId, String(width), "900");
    await sleep(500);
    await shot(`${name}-${width}`);
  }
  xdotool("windowsize", "--sync", windowId, "1180", "900");
  await sleep(800); // the page lays itself out again before the next click
}

const message = () => app.execute<string>(`return document.querySelector(".assist-message")?.textContent ?? ""`);
const history = () =>
  app.execute<string[]>(
    `return [...document.querySelectorAll(".assist-history li")].map((li) => li.textContent.trim())`,
  );

/** Every control of the Export Settings panel and of the file editor's Resize tab, by its label. */
const settingsShown = () =>
  app.execute<Record<string, string>>(
    `[...document.querySelectorAll(".editor-tabs button")].find((b) => b.textContent.trim() === "Resize")?.click();
     const found = {};
     for (const label of document.querySelectorAll(".settings-aside label, .editor-tab label")) {
       const control = label.querySelector("select, input");
       if (control) found[label.textContent.trim()] = control.type === "checkbox" ? String(control.checked) : control.value;
     }
     return found;`,
  );

async function typeRequest(lines: string[]) {
  await app.waitFor(`return !document.querySelector(arguments[0])?.disabled`, [BOX], 60_000);
  await app.click(await app.findElement(BOX));
  for (const [index, line] of lines.entries()) {
    if (index > 0) await app.keys([SHIFT, ENTER]);
    await app.keys(line);
  }
  await app.waitFor(`return document.querySelector(arguments[0]).value === arguments[1]`, [BOX, lines.join("\n")]);
  await app.keys([ENTER]);
  // Done when the panel is idle again and either kept the request (the box empties) or said why not.
  await app.waitFor(
    `const box = document.querySelector(arguments[0]);
     return box && !box.disabled && (box.value === "" || document.querySelector(".assist-message")?.textContent !== "")`,
    [BOX],
    60_000,
  );
}

async function chooseFile(path: string) {
  await app.click(await app.findElement("button.choose-files"));
  await answerDialog("Add files to Vantrel", path);
  await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
}

async function waitForDownload(suffix: string): Promise<string> {
  const until = Date.now() + 120_000;
  for (;;) {
    const name = existsSync(downloads) ? readdirSync(downloads).find((n) => n.endsWith(suffix)) : undefined;
    if (name && statSync(join(downloads, name)).size > 0) {
      await sleep(300);
      return join(downloads, name);
    }
    if (Date.now() > until) throw new Error(`no ${suffix} in ${downloads}`);
    await sleep(200);
  }
}

/** Share of near-white pixels in a band of a picture, from ImageMagick. */
function whiteShare(path: string, geometry: string): number {
  const out = execFileSync(
    "convert",
    [path, "-crop", geometry, "+repage", "-colorspace", "gray", "-threshold", "90%", "-format", "%[fx:mean]", "info:"],
    { encoding: "utf8" },
  );
  return Number(out);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-assistant-"));
  downloads = join(work, "Downloads");
  execFileSync("convert", ["-size", "2400x1600", "-seed", "7", "plasma:", join(work, "Photo.png")]);
  execFileSync("ffmpeg", [
    "-v",
    "error",
    "-f",
    "lavfi",
    "-i",
    "color=c=0x203040:s=640x360:r=25:d=4",
    "-c:v",
    "libx264",
    "-pix_fmt",
    "yuv420p",
    join(work, "Clip.mp4"),
  ]);
  ({ app, config } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
  windowId = appWindow(config)!;
}, 120_000);

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the assistant panel in the real window", () => {
  it("sets a still's width and format, then tests a byte target on it", async () => {
    await chooseFile(join(work, "Photo.png"));
    await typeRequest(["1200px wide jpeg"]);
    expect(await history()).toEqual(["1 file · PNG → JPG · Resize to 1200 px wide"]);
    const shown = await settingsShown();
    expect(Object.values(shown)).toContain("jpg");
    expect(Object.values(shown)).toContain("1200");
    expect(
      await app.execute(`return document.querySelector(".assist-panel [role=status][aria-label]")?.textContent`),
    ).toContain("Applied settings to this file");

    // The entry edited to the same text: rewound to the PNG and run again to the same settings.
    await app.click(await app.findElement(".assist-history button.entry"));
    await app.waitFor(`return document.activeElement?.matches(arguments[0])`, [BOX]);
    await app.keys([ENTER]);
    await app.waitFor(`return document.querySelector(".assist-message")?.textContent === "Request updated."`);
    expect(await history()).toEqual(["1 file · PNG → JPG · Resize to 1200 px wide"]);
    expect(await settingsShown()).toEqual(shown);

    // A byte target is tested on the photo with the encoders and kept as a second entry.
    await typeRequest(["under 250 KB"]);
    expect(await history()).toHaveLength(2);
    expect(
      await app.execute(`return document.querySelector(".assist-panel [role=status][aria-label]")?.textContent`),
    ).toContain("under 250 KB");
    const log = await app.execute<string>(`return document.querySelector(".processing-log")?.textContent ?? ""`);
    expect(log).toContain("Request “under 250 KB”.");

    await shotsAtWidths("assistant-still");
  });

  it("makes a captioned GIF meme of a video, frames it, and replays the history to the same settings", async () => {
    await app.click(await app.findElement(".remove-file"));
    await app.waitFor(`return Boolean(document.querySelector(".welcome"))`);
    await chooseFile(join(work, "Clip.mp4"));

    await typeRequest(["make this an animated GIF meme with the text:", "TOP TEXT", "BOTTOM TEXT"]);
    expect(await message()).toBe("GIF meme ready to preview. You can change the captions in Layers.");
    await typeRequest(["crop to square"]);
    expect(await message()).toBe("GIF framing updated.");
    expect(await history()).toEqual(["Animated GIF · 2 captions added", "Centered crop · 270 × 270"]);
    const made = await settingsShown();
    expect(Object.values(made)).toContain("gif");

    // The meme entry edited to the same text: rewound to the MP4 and both requests run again.
    await app.click(await app.findElement(".assist-history button.entry"));
    await app.waitFor(`return document.activeElement?.matches(arguments[0])`, [BOX]);
    await app.keys([ENTER]);
    await app.waitFor(
      `return /^Request updated\\./.test(document.querySelector(".assist-message")?.textContent ?? "")`,
    );
    expect(await message()).toBe("Request updated. Reapplied 1 later request in order.");
    expect(await history()).toEqual(["Animated GIF · 2 captions added", "Centered crop · 270 × 270"]);
    expect(await settingsShown()).toEqual(made);
    await shotsAtWidths("assistant-meme");

    await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
    // A click while a loaded display still lays the page out can miss; it is sent again.
    for (let attempt = 1; ; attempt++) {
      await app.click(await app.findElement(".export-button"));
      try {
        await app.waitFor(
          `return Boolean(document.querySelector(".file-status, .cancel-export")) || document.querySelector(".message-line")?.textContent`,
          [],
          5_000,
        );
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    await app.waitFor(
      `return /complete|fail|error/i.test(document.querySelector(".message-line")?.textContent ?? "") || Boolean(document.querySelector(".file-status.error"))`,
      [],
      120_000,
    );
    const status = await app.execute<string>(
      `return [document.querySelector(".message-line")?.textContent, document.querySelector(".file-status")?.textContent].join(" | ")`,
    );
    expect(status).toMatch(/complete/);
    const gif = await waitForDownload(".gif");
    const info = execFileSync("identify", ["-format", "%m %w×%h\n", gif], {
      encoding: "utf8",
    })
      .trim()
      .split("\n");
    console.info(`${gif}: ${info.length} frames, first ${info[0]}`);
    expect(info[0]).toBe("GIF 270×270");
    expect(info.length).toBeGreaterThan(10);
    const frame = join(work, "frame.png");
    execFileSync("convert", [`${gif}[10]`, "-coalesce", frame]);
    if (shots) execFileSync("cp", [frame, join(shots, "assistant-meme-frame.png")]);
    const top = whiteShare(frame, "270x45+0+0");
    const middle = whiteShare(frame, "270x90+0+90");
    const bottom = whiteShare(frame, "270x45+0+225");
    console.info(`white share: top ${top}, middle ${middle}, bottom ${bottom}`);
    expect(top).toBeGreaterThan(0.01);
    expect(bottom).toBeGreaterThan(0.01);
    expect(middle).toBeLessThan(0.001);
  });
});
