/**
 * The file editor's panels in the real window, as a user: a 20 s clip trimmed to 5–9 s by
 * dragging both handles with the mouse (xdotool) and then by typing into the fields, exported to
 * MP4 and WebM and measured with ffprobe; a frame of the clip at 3 s exported as PNG; a sound's
 * waveform behind the strip and its audio preview playing; a still's image options, background
 * fields and duration, and the still exported as a 2.5 s MP4. Each panel is looked at 1180 and 520 px wide.
 * Sample media: made here with Debian's ffmpeg (testsrc2 with a sine tone), sox (a tone whose
 * loudness rises and falls) and ImageMagick (a drawn PNG).
 */
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, appWindow, geometry, sleep, waitForFile, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { chooseSetting, clickText as clickTextIn, element } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
let config: string;
let windowId: string;
const shots = process.env.VANTREL_SCREENSHOTS;

const el = element;
const clickText = (selector: string, text: string) => clickTextIn(app, selector, text);
const choose = (label: string, value: string) => chooseSetting(app, label, value);

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

/**
 * Screenshots of a panel at the two window widths, scrolled into view; the wide one last, so the
 * test goes on there.
 */
async function shotsAtBothWidths(name: string, panel: string) {
  for (const width of [520, 1180]) {
    xdotool("windowsize", "--sync", windowId, String(width), "900");
    await sleep(600);
    await app.execute(`document.querySelector(arguments[0])?.scrollIntoView({ block: "center" })`, [panel]);
    await sleep(200);
    await shot(`${name}-${width}`);
  }
}

/**
 * Where the page's client area sits on the screen: the pointer is moved to a known screen point
 * and the page reports where the move landed.
 */
async function pageOrigin(): Promise<{ x: number; y: number }> {
  await app.execute(
    `window.__lastMove = null;
     window.addEventListener("pointermove", (event) => (window.__lastMove = [event.clientX, event.clientY]), { once: true });`,
  );
  const box = geometry(windowId);
  const probe = { x: box.x + Math.round(box.width / 2), y: box.y + Math.round(box.height / 2) };
  xdotool("mousemove", "--sync", String(probe.x - 3), String(probe.y - 3));
  xdotool("mousemove", "--sync", String(probe.x), String(probe.y));
  const landed = await app.waitFor<[number, number]>(`return window.__lastMove`);
  return { x: probe.x - landed[0], y: probe.y - landed[1] };
}

const rectOf = (selector: string) =>
  app.execute<{ left: number; top: number; width: number; height: number }>(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: box.left, top: box.top, width: box.width, height: box.height };`,
    [selector],
  );

/** Drags a trim handle with the real mouse to the strip's position of `seconds`. */
async function dragHandle(edge: "start" | "end", seconds: number, duration: number) {
  const origin = await pageOrigin();
  const handle = await rectOf(`.trim-handle-${edge}`);
  const strip = await rectOf(".trim-timeline");
  const from = { x: origin.x + handle.left + handle.width / 2, y: origin.y + handle.top + handle.height / 2 };
  const toX = origin.x + strip.left + (seconds / duration) * strip.width;
  xdotool("mousemove", "--sync", String(Math.round(from.x)), String(Math.round(from.y)));
  xdotool("mousedown", "1");
  const steps = 12;
  for (let step = 1; step <= steps; step++) {
    const x = from.x + ((toX - from.x) * step) / steps;
    xdotool("mousemove", "--sync", String(Math.round(x)), String(Math.round(from.y)));
    await sleep(30);
  }
  xdotool("mouseup", "1");
  await sleep(200);
}

const trimFields = () =>
  app.execute<[string, string]>(
    `return [...document.querySelectorAll(".trim-fields input")].map((input) => input.value)`,
  );

/**
 * Replaces the focused field's text with real keys through the X server: select all, type. The
 * keys go to the app's own window, so a focus lost on a loaded display cannot swallow them.
 */
async function retype(value: string) {
  xdotool("windowfocus", "--sync", windowId);
  xdotool("sleep", "0.3");
  xdotool("key", "--clearmodifiers", "--window", windowId, "ctrl+a");
  xdotool("type", "--delay", "60", "--window", windowId, value);
  await sleep(300);
}

/** Types a value into a trim field key by key and commits it with Return. */
async function typeInto(index: number, value: string) {
  const [id] = (await app.findElements(".trim-fields input")).slice(index, index + 1);
  await app.click(id!);
  await retype(value);
  xdotool("key", "--clearmodifiers", "--window", windowId, "Return");
  await sleep(300);
}

function duration(path: string): number {
  return Number(
    execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path], {
      encoding: "utf8",
    }).trim(),
  );
}

async function exportAndWait(name: string) {
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 30_000);
  await app.click(await app.findElement(".export-button"));
  return waitForFile(downloads, name, 120_000);
}

/** Back to the queue, one more file added through the GTK dialog, and its editor opened. */
async function addAndEdit(name: string, rows: number) {
  await app.click(await app.findElement("button.back-button"));
  await clickText("button", "Add files");
  // Where "Add files" opens the add-files dialog first, its own button goes on to the file dialog.
  await sleep(500);
  if (await app.execute<boolean>(`return Boolean(document.querySelector("dialog[open] button.primary"))`)) {
    await clickText("dialog[open] button.primary", "Add files");
  }
  await answerDialog("Add files to Vantrel", join(work, name));
  await app.waitFor(`return document.querySelectorAll(".queue-row").length === ${rows}`, [], 60_000);
  const edits = await app.findElements(".queue-row .edit-button");
  await app.click(edits[rows - 1]!);
}

function ffmpeg(...args: string[]) {
  execFileSync("ffmpeg", ["-v", "error", "-y", ...args]);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-panels-"));
  downloads = join(work, "Downloads");
  mkdirSync(downloads);
  // 20 s of a moving test picture with a 440 Hz tone.
  ffmpeg(
    ...["-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30"],
    ...["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "20"],
    ...["-pix_fmt", "yuv420p", "-c:v", "libx264", "-b:v", "800k", "-c:a", "aac", "-b:a", "96k"],
    ...["-movflags", "+faststart", join(work, "Clip.mp4")],
  );
  // 8 s of a tone that swells and fades, so the waveform has a shape.
  const tone = ["synth", "8", "sine", "330", "tremolo", "0.5", "90"];
  execFileSync("sox", ["-n", "-r", "44100", "-c", "1", join(work, "Tone.wav"), ...tone]);
  const still = ["-size", "400x300", "gradient:#2f6b4f-#f3b93f", "-fill", "white", "-draw", "circle 200,150 200,60"];
  execFileSync("convert", [...still, join(work, "Still.png")]);
  ({ app, config } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
  windowId = appWindow(config)!;
  xdotool("windowsize", "--sync", windowId, "1180", "900");
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("the file editor's panels in the real window", () => {
  it("trims a 20 s clip to 5–9 s with both handles and the fields, and exports it to MP4 and WebM", async () => {
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, "Clip.mp4"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await app.waitFor(`return Boolean(document.querySelector(".trim-editor"))`, [], 30_000);
    await app.waitFor(`return Boolean(document.querySelector(".trim-frames")?.complete)`, [], 60_000);
    expect(await app.execute(`return document.querySelector(".trim-note").textContent`)).toBe(
      "Actual source frames · thumbnails refresh as you zoom and scroll",
    );
    await shotsAtBothWidths("trim", ".trim-editor");

    await dragHandle("start", 5, 20);
    await dragHandle("end", 9, 20);
    const [dragStart, dragEnd] = (await trimFields()).map(Number);
    console.info(`after dragging: ${dragStart}–${dragEnd} s`);
    expect(Math.abs(dragStart! - 5)).toBeLessThan(0.15);
    expect(Math.abs(dragEnd! - 9)).toBeLessThan(0.15);
    await shot("trim-dragged");

    await typeInto(1, "12.5");
    expect((await trimFields())[1]).toBe("12.50");
    await typeInto(0, "5");
    await typeInto(1, "9");
    expect(await trimFields()).toEqual(["5.00", "9.00"]);
    expect(await app.execute(`return document.querySelector(".trim-heading .small").textContent`)).toBe(
      "Full 20.00 s · Selected 4.00 s",
    );

    const mp4 = await exportAndWait("Clip-vantrel.mp4");
    console.info(`MP4: ${duration(mp4)} s`);
    expect(Math.abs(duration(mp4) - 4)).toBeLessThanOrEqual(0.05);
    await choose("Output type", "webm");
    const webm = await exportAndWait("Clip-vantrel.webm");
    console.info(`WebM: ${duration(webm)} s`);
    expect(Math.abs(duration(webm) - 4)).toBeLessThanOrEqual(0.05);
  });

  it("exports the clip's frame at 3 s as a PNG", async () => {
    await choose("Output type", "png");
    await app.waitFor(`return Boolean(document.querySelector(".video-to-image"))`);
    await choose("Export frame at", "time");
    await choose("Frame time · seconds", "3");
    expect(await app.execute(`return document.querySelector(".video-to-image strong").textContent`)).toBe("3.00 s");
    await shotsAtBothWidths("video-to-image", ".video-to-image");
    const png = await exportAndWait("Clip-vantrel.png");
    expect(
      execFileSync("identify", ["-format", "%m %wx%h", png], {
        encoding: "utf8",
      }),
    ).toBe("PNG 640x360");
    // The same source frame taken by ffmpeg at 3 s and, for contrast, at 2 s: ours is the 3 s one.
    const at = (seconds: number) => {
      const path = join(work, `frame-${seconds}.png`);
      ffmpeg("-ss", String(seconds), "-i", join(work, "Clip.mp4"), "-frames:v", "1", path);
      return path;
    };
    const distance = (reference: string) => {
      try {
        return Number(
          execFileSync("compare", ["-metric", "RMSE", png, reference, "null:"], {
            encoding: "utf8",
            stdio: ["ignore", "pipe", "pipe"],
          }),
        );
      } catch (error) {
        // compare answers 1 when the pictures differ and writes the metric to stderr.
        return Number(/\(([\d.]+)\)/.exec(String((error as { stderr: Buffer }).stderr))?.[1]);
      }
    };
    const [near, far] = [distance(at(3)), distance(at(2))];
    console.info(`PNG against ffmpeg's frame at 3 s: ${near}, at 2 s: ${far}`);
    expect(near).toBeLessThan(0.05);
    expect(far).toBeGreaterThan(near * 2);
  });

  it("shows a sound's waveform behind the strip", async () => {
    await addAndEdit("Tone.wav", 2);
    await app.waitFor(`return Boolean(document.querySelector(".trim-waveform line"))`, [], 60_000);
    expect(await app.execute(`return document.querySelector(".trim-note").textContent`)).toBe(
      "Source waveform · decoded audio peaks",
    );
    // The tremolo swells and fades: the peaks are not all one height.
    const heights = await app.execute<number[]>(
      `return [...document.querySelectorAll(".trim-waveform line")].map((line) => line.y2.baseVal.value - line.y1.baseVal.value)`,
    );
    expect(heights).toHaveLength(128);
    expect(Math.max(...heights) - Math.min(...heights)).toBeGreaterThan(20);

    // The audio preview encodes a section and plays it; the estimate it measured is shown.
    await app.waitFor(`return Boolean(document.querySelector("audio[aria-label='Output audio']")?.src)`, [], 60_000);
    const played = await app.executeAsync<number>(
      `const done = arguments[arguments.length - 1];
       const output = document.querySelector("audio[aria-label='Output audio']");
       output.muted = true;
       output.play().then(() => setTimeout(() => done(output.currentTime), 1500), () => done(-1));`,
    );
    console.info(`output preview played to ${played} s`);
    expect(played).toBeGreaterThan(0.5);
    expect(await app.execute(`return document.querySelector(".size-comparison")?.textContent ?? ""`)).toContain(
      "Estimated output",
    );
    await shotsAtBothWidths("waveform", ".trim-editor");
  });

  it("offers a still's image options and background fields", async () => {
    await addAndEdit("Still.png", 3);
    await app.waitFor(`return Boolean(document.querySelector(".image-options"))`, [], 30_000);
    await clickText(".image-options button", "Optimize for website");
    await app.waitFor(`return document.querySelector(".settings-aside select").value === "webp"`);
    await shotsAtBothWidths("image-options", ".image-options");
    await choose("Output type", "ico");
    await app.waitFor(`return document.querySelectorAll(".icon-sizes input").length === 7`);
    await shotsAtBothWidths("icon-options", ".icon-sizes");
    await clickText(".editor-tabs button", "Background");
    await app.waitFor(`return Boolean(document.querySelector(".background-fields"))`);
    await shotsAtBothWidths("background", ".background-fields");
  });

  it("sets a still's duration to 2.5 s through its duration button and exports it as MP4", async () => {
    await choose("Output type", "mp4");
    await app.waitFor(
      `return document.querySelector(".file-editor-details .duration-button")?.textContent.trim() === "1.00 s"`,
    );
    await app.click(await app.findElement(".file-editor-details .duration-button"));
    await app.waitFor(`return document.querySelector("dialog[open] h2")?.textContent === "Image duration"`);
    await shotsAtBothWidths("image-duration", "dialog[open]");
    const field = await app.findElement("dialog[open] input[type=number]");
    await app.click(field);
    await retype("2.5");
    await clickText("dialog[open] button[type=submit]", "Save");
    await app.waitFor(`return !document.querySelector("dialog")`);
    const button = await app.findElement(".file-editor-details .duration-button");
    expect(await app.text(button)).toBe("2.50 s");
    expect(await app.execute(`return arguments[0].getAttribute("aria-label")`, [el(button)])).toBe(
      "Change image duration for Still.png: 2.5 seconds",
    );
    const mp4 = await exportAndWait("Still-vantrel.mp4");
    console.info(`still as MP4: ${duration(mp4)} s`);
    expect(Math.abs(duration(mp4) - 2.5)).toBeLessThanOrEqual(0.05);
  });
});
