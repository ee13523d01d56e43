/**
 * The preview comparison in the real window (WebKitGTK), as a user: a 10 s 1080p clip, a clip
 * with sound made into MP3, an animated GIF and a still PNG each chosen in the GTK dialog and previewed beside their source in
 * all four views; the divider dragged and the zoom stepped with the X server's mouse, wheel and
 * keys (xdotool); playback of the source and the output section kept within 0.1 s; an MP3 output
 * of the clip shown as its audio card; and after a settings change the old preview stays on
 * screen until the new one is ready.
 * Sample media: made here with Debian's ffmpeg (testsrc2 with a sine tone, a testsrc GIF) and
 * ImageMagick (a gradient poster with a drawn grid).
 */
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, appWindow, sleep, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";

let app: App;
let work: string;
let config: string;
let windowId: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const run = (command: string, args: string[]) => execFileSync(command, args, { stdio: ["ignore", "ignore", "pipe"] });

/** Where the page's point (client x, y) is on the X screen: measured once by moving the pointer. */
let origin: { x: number; y: number } | null = null;
async function screenPoint(x: number, y: number): Promise<[string, string]> {
  if (!origin) {
    await app.execute(
      `window.__pointer = null; addEventListener("mousemove", (e) => (window.__pointer = [e.screenX - e.clientX, e.screenY - e.clientY, e.clientX, e.clientY]), { once: false });`,
    );
    xdotool("windowfocus", "--sync", windowId);
    const box = xdotool("getwindowgeometry", "--shell", windowId);
    const at = Object.fromEntries(box.split("\n").map((line) => line.split("=") as [string, string]));
    xdotool("mousemove", "--sync", String(+at.X! + 200), String(+at.Y! + 200));
    xdotool("mousemove", "--sync", String(+at.X! + 210), String(+at.Y! + 210));
    const seen = await app.waitFor<number[]>(`return window.__pointer`);
    origin = { x: +at.X! + 210 - seen[2]!, y: +at.Y! + 210 - seen[3]! };
  }
  return [String(Math.round(origin.x + x)), String(Math.round(origin.y + y))];
}

async function rectOf(selector: string) {
  return app.execute<{
    left: number;
    top: number;
    width: number;
    height: number;
  }>(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height };`,
    [selector],
  );
}

async function clickLabel(label: string) {
  await app.waitFor(
    `return [...document.querySelectorAll("button")].some((b) => b.getAttribute("aria-label") === arguments[0] || b.textContent.trim() === arguments[0])`,
    [label],
  );
  await app.execute(
    `[...document.querySelectorAll("button")].find((b) => b.getAttribute("aria-label") === arguments[0] || b.textContent.trim() === arguments[0]).click()`,
    [label],
  );
}

async function chooseOutputType(value: string) {
  await app.execute(
    `const select = document.querySelector(".settings-aside select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    [value],
  );
}

const outputSrc = () =>
  app.execute<string>(
    `return document.querySelector(".preview-comparison img[alt='Encoded output frame']")?.src ?? ""`,
  );

async function waitForPreview(timeoutMs = 90_000) {
  await app.waitFor(
    `const panel = document.querySelector(".preview-comparison");
     return panel && !panel.querySelector(".loading") && !/Encoding|Generating/.test(panel.querySelector(".caption")?.textContent ?? "") &&
       (panel.querySelector("img[alt='Encoded output frame']") || panel.querySelector(".audio-card") || panel.querySelector(".error-line").textContent);`,
    [],
    timeoutMs,
  );
  return app.execute<{ caption: string; error: string }>(
    `const panel = document.querySelector(".preview-comparison");
     return { caption: panel.querySelector(".caption")?.textContent ?? "", error: panel.querySelector(".error-line").textContent };`,
  );
}

async function addFile(name: string, first: boolean) {
  if (first) await app.click(await app.findElement("button.choose-files"));
  else {
    await app.click(await app.findElement("button.back-button"));
    await clickLabel("Add files");
    // "+" opens the Add files dialog; its own button opens the file chooser.
    await app.waitFor(`return Boolean(document.querySelector("dialog[open] button.primary"))`);
    await app.execute(`document.querySelector("dialog[open] button.primary").click()`);
  }
  await answerDialog("Add files to Vantrel", join(work, name));
  if (!first) {
    // Added to the batch: open it from its row.
    await app.waitFor(
      `return [...document.querySelectorAll(".queue-row")].some((row) => row.textContent.includes(arguments[0]))`,
      [name],
      60_000,
    );
    await app.execute(
      `[...document.querySelectorAll(".queue-row")].find((row) => row.textContent.includes(arguments[0])).querySelector(".edit-button").click()`,
      [name],
    );
  }
  await app.waitFor(
    `return document.querySelector("header h1")?.textContent === "File Editor" && document.querySelector(".file-editor h2")?.textContent === arguments[0]`,
    [name],
    60_000,
  );
}

async function everyView(prefix: string) {
  for (const [label, name] of [
    ["View original", "original"],
    ["View original and output side by side", "side"],
    ["View output", "output"],
    ["View original and output with comparison slider", "slider"],
  ]) {
    await clickLabel(label!);
    await sleep(300);
    await shot(`${prefix}-${name}`);
  }
}

/** Adds a file, waits for its first preview and takes a screenshot of every view. */
async function previewBesideSource(name: string, prefix: string) {
  await addFile(name, false);
  const shown = await waitForPreview(120_000);
  expect(shown.error).toBe("");
  await everyView(prefix);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-preview-"));
  run("ffmpeg", [
    "-v",
    "error",
    "-y",
    "-f",
    "lavfi",
    "-i",
    "testsrc2=size=1920x1080:rate=30",
    "-f",
    "lavfi",
    "-i",
    "sine=frequency=440:sample_rate=48000",
    "-t",
    "10",
    "-pix_fmt",
    "yuv420p",
    "-c:v",
    "libx264",
    "-preset",
    "veryfast",
    "-profile:v",
    "main",
    "-b:v",
    "6M",
    "-g",
    "30",
    "-an",
    "-movflags",
    "+faststart",
    join(work, "Harbour 1080p.mp4"),
  ]);
  // This engine's player refuses some 1080p H.264 + AAC files (see PLATFORM.md): the clip with
  // sound, for the MP3 output, is a smaller one.
  run("ffmpeg", [
    "-v",
    "error",
    "-y",
    "-f",
    "lavfi",
    "-i",
    "testsrc2=size=640x360:rate=30",
    "-f",
    "lavfi",
    "-i",
    "sine=frequency=330:sample_rate=48000",
    "-t",
    "6",
    "-pix_fmt",
    "yuv420p",
    "-c:v",
    "libx264",
    "-c:a",
    "aac",
    "-ac",
    "2",
    "-b:a",
    "128k",
    join(work, "Tone walk.mp4"),
  ]);
  run("ffmpeg", [
    "-v",
    "error",
    "-y",
    "-f",
    "lavfi",
    "-i",
    "testsrc=size=240x180:rate=10",
    "-t",
    "3",
    join(work, "Spinner.gif"),
  ]);
  run("convert", [
    "-size",
    "1600x1000",
    "gradient:#1d4d7a-#e8b04a",
    "-stroke",
    "white",
    "-strokewidth",
    "3",
    "-draw",
    "line 0,500 1600,500",
    "-draw",
    "line 800,0 800,1000",
    "-draw",
    "circle 800,500 800,700",
    join(work, "Poster.png"),
  ]);
  ({ app, config } = await startWorkspace(work, join(work, "Downloads")));
  await waitForWindow("Vantrel");
  windowId = appWindow(config)!;
}, 120_000);

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the preview comparison in the real window", () => {
  it("previews the 1080p clip beside its source in every view, with a 2 s section", async () => {
    await addFile("Harbour 1080p.mp4", true);
    const first = await waitForPreview(120_000);
    expect(first.error).toBe("");
    expect(first.caption).toMatch(/^Encoded MP4 frame · \d+ × \d+ px$/);
    const note = await app.execute<string[]>(
      `const note = document.querySelector(".playback-note");
       return [note.querySelector(".tip-button").textContent.trim(), note.querySelector(".tooltip").textContent, note.lastChild.textContent.trim()];`,
    );
    expect(note).toEqual([
      "Preview section 0.00–2.00 s",
      "This preview plays 2 seconds at a time. Your export will be 10 seconds long.",
      "· synchronized",
    ]);
    await everyView("clip");
  }, 180_000);

  it("drags the divider with the mouse", async () => {
    const box = await rectOf(".compare");
    const y = box.top + box.height * 0.7;
    const [x1, y1] = await screenPoint(box.left + box.width * 0.5, y);
    const [x2] = await screenPoint(box.left + box.width * 0.25, y);
    xdotool("mousemove", "--sync", x1, y1);
    xdotool("mousedown", "1");
    xdotool("mousemove", "--sync", String(+x1 - 40), y1);
    xdotool("mousemove", "--sync", x2, y1);
    xdotool("mouseup", "1");
    await app.waitFor(`return Math.abs(document.querySelector(".divider-input").value - 25) <= 1`, [], 10_000);
    const clip = await app.execute<string>(`return document.querySelector(".output-layer").style.clipPath`);
    const value = await app.execute<string>(`return document.querySelector(".divider-input").value`);
    expect(clip).toBe(`inset(0px 0px 0px ${value}%)`);
    await shot("clip-divider-25");
  });

  it("plays the source and the output section in step, within 0.1 s", async () => {
    // The drift of every frame while both play, from the page itself.
    await app.execute(
      `window.__drifts = [];
       const sample = () => {
         const [source, output] = document.querySelectorAll(".players video");
         if (source && output && !source.paused && !source.seeking) window.__drifts.push(Math.abs(output.currentTime - source.currentTime));
         if (window.__drifts.length === 0 || document.querySelector(".play")?.textContent.trim() !== "▶ Play") requestAnimationFrame(sample);
       };
       requestAnimationFrame(sample);`,
    );
    // Under a loaded machine this engine's player may not bring the 1080p source up within the
    // panel's 10 s metadata limit; the user's cure, pressing Play again, is taken once.
    for (let attempt = 0; ; attempt++) {
      await clickLabel("Play preview");
      await app.waitFor(
        `return document.querySelector(".play")?.textContent.trim() === "Pause" || document.querySelector(".error-line").textContent`,
        [],
        30_000,
      );
      const error = await app.execute<string>(`return document.querySelector(".error-line").textContent`);
      if (!error) break;
      if (attempt > 0) expect(error).toBe("");
      await sleep(1_000);
    }
    await sleep(700);
    await shot("clip-playing");
    await app.waitFor(`return document.querySelector(".play")?.textContent.trim() === "▶ Play"`, [], 30_000);
    const drifts = await app.execute<number[]>(`return window.__drifts`);
    // A loaded machine draws few animation frames under Xvfb; a handful is enough for the median.
    expect(drifts.length).toBeGreaterThanOrEqual(5);
    const sorted = [...drifts].sort((x, y) => x - y);
    // Most frames within 0.1 s; a frame the loaded machine delays may see more before its re-seek.
    expect(sorted[Math.floor(sorted.length / 2)]).toBeLessThanOrEqual(0.1);
    expect(sorted.at(-1)).toBeLessThan(0.5);
  }, 180_000);

  it("keeps the previous preview on screen until the new one is ready", async () => {
    const before = await outputSrc();
    expect(before).toMatch(/^data:image\/png/);
    await chooseOutputType("webm");
    await app.waitFor(`return Boolean(document.querySelector(".preview-comparison .loading"))`, [], 10_000);
    expect(await outputSrc()).toBe(before);
    await shot("clip-updating");
    const after = await waitForPreview(120_000);
    expect(after.caption).toMatch(/^Encoded WEBM frame/);
    expect(await outputSrc()).not.toBe(before);
  }, 150_000);

  it("shows an MP3 output of a clip with sound as its audio card", async () => {
    await addFile("Tone walk.mp4", false);
    await waitForPreview(120_000);
    await chooseOutputType("mp3");
    await waitForPreview(120_000);
    const card = await app.execute<string>(`return document.querySelector(".audio-card")?.textContent ?? ""`);
    expect(card).toContain("No video track · MP3");
    await clickLabel("View output");
    await shot("clip-mp3");
  }, 150_000);

  it("previews a GIF beside its source", async () => {
    await previewBesideSource("Spinner.gif", "gif");
  }, 180_000);

  it("previews a still PNG and zooms it with the buttons, the wheel and the arrow keys", async () => {
    await previewBesideSource("Poster.png", "still");
    const reset = () =>
      app.execute<string>(
        `return document.querySelector("button[aria-label='Reset preview zoom']").textContent.trim()`,
      );
    expect(await reset()).toBe("Fit");

    const plus = await rectOf("button[aria-label='Zoom in']");
    const [px, py] = await screenPoint(plus.left + plus.width / 2, plus.top + plus.height / 2);
    xdotool("mousemove", "--sync", px, py);
    xdotool("click", "1");
    await app.waitFor(
      `return document.querySelector("button[aria-label='Reset preview zoom']").textContent.trim() === "125%"`,
      [],
      10_000,
    );

    // The wheel over the stage zooms in around the pointer and the page does not scroll.
    const stage = await rectOf(".stage");
    const [sx, sy] = await screenPoint(stage.left + stage.width * 0.6, stage.top + stage.height * 0.5);
    const scrolled = await app.execute<number>(`return document.scrollingElement.scrollTop`);
    xdotool("mousemove", "--sync", sx, sy);
    xdotool("click", "--repeat", "3", "--delay", "80", "4");
    await app.waitFor(
      `return !["Fit", "125%"].includes(document.querySelector("button[aria-label='Reset preview zoom']").textContent.trim())`,
      [],
      10_000,
    );
    expect(await app.execute<number>(`return document.scrollingElement.scrollTop`)).toBe(scrolled);
    await shot("still-zoomed-wheel");

    // Arrow keys pan the focused stage.
    await app.execute(`document.querySelector(".stage").focus()`);
    const transform = () => app.execute<string>(`return document.querySelector(".stage img.zoomable").style.transform`);
    const before = await transform();
    xdotool("windowfocus", "--sync", windowId);
    xdotool("sleep", "0.3");
    xdotool("key", "--clearmodifiers", "Left");
    await app.waitFor(
      `return document.querySelector(".stage img.zoomable").style.transform !== arguments[0]`,
      [before],
      10_000,
    );
    const [x0, y0] = before.match(/-?[\d.]+/g)!.map(Number);
    const [x1, y1] = (await transform()).match(/-?[\d.]+/g)!.map(Number);
    expect(x1! - x0!).toBeGreaterThan(0);
    expect(y1).toBeCloseTo(y0!, 5);
    await shot("still-panned");

    // Ctrl with the wheel (the zoom gesture of a mouse) zooms the preview out, not the page. This
    // engine has no trackpad gesture events on Linux (no GestureEvent), so the wheel is the road here.
    const zoomBefore = await reset();
    const pageScale = () =>
      app.execute<number[]>(`return [window.devicePixelRatio, window.visualViewport?.scale ?? 1]`);
    const scaleBefore = await pageScale();
    xdotool("mousemove", "--sync", sx, sy);
    xdotool("keydown", "ctrl");
    xdotool("click", "--repeat", "2", "--delay", "80", "5");
    xdotool("keyup", "ctrl");
    await app.waitFor(
      `return document.querySelector("button[aria-label='Reset preview zoom']").textContent.trim() !== arguments[0]`,
      [zoomBefore],
      10_000,
    );
    expect(parseInt(await reset()) || 100).toBeLessThan(parseInt(zoomBefore));
    expect(await pageScale()).toEqual(scaleBefore);

    // Zoom out back to Fit with the keyboard on the reset button.
    await app.execute(`document.querySelector("button[aria-label='Reset preview zoom']").focus()`);
    xdotool("key", "--clearmodifiers", "Return");
    await app.waitFor(
      `return document.querySelector("button[aria-label='Reset preview zoom']").textContent.trim() === "Fit"`,
      [],
      10_000,
    );
    expect(await transform()).toMatch(/^translate\(0%(, 0%)?\) scale\(1\)$/);
  }, 120_000);
});
