/**
 * An animated GIF through the real window, in the order a user goes: chosen in the GTK dialog,
 * previewed (played and paused), exported to MP4, GIF and PNG, joined with a still into one
 * MP4, then previewed and exported again to WebM and GIF. Every file that comes out is opened
 * by ffprobe or ImageMagick. The GIF's player is shared by all of these, so each step must
 * leave it working for the next.
 * Sample media: made here with Debian's ffmpeg (200 frames of testsrc2 through palettegen and
 * paletteuse) and ImageMagick (a flat teal picture).
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, sleep, waitForFile, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { clickText as clickTextIn } from "./page-driving";

let app: App;
let work: string;
let downloads: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const clickText = (selector: string, text: string) => clickTextIn(app, selector, text);
const run = (command: string, args: string[]) =>
  execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

/** ffprobe's first video stream and the container's duration. */
function probe(path: string) {
  const out = JSON.parse(run("ffprobe", ["-v", "error", "-show_format", "-show_streams", "-of", "json", path])) as {
    format: { duration?: string };
    streams: { codec_type: string; codec_name: string; width: number; height: number }[];
  };
  const video = out.streams.find((s) => s.codec_type === "video");
  return {
    codec: video?.codec_name,
    width: video?.width,
    height: video?.height,
    duration: Number(out.format.duration),
  };
}

/** ImageMagick's format, size and frame count. */
function identify(path: string) {
  const frames = run("identify", ["-format", "%m %w %h\\n", path]).trim().split("\n");
  const [format, width, height] = frames[0]!.split(" ");
  return { format, width: Number(width), height: Number(height), frames: frames.length };
}

async function chooseOutputType(value: string) {
  await app.execute(
    `const select = document.querySelector(".settings-aside select");
     select.value = arguments[0];
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
    [value],
  );
}

/** Starts the export and waits for its file in Downloads; answers its path. */
async function exportAs(format: string, file: string): Promise<string> {
  await chooseOutputType(format);
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
  await app.click(await app.findElement(".export-button"));
  // A failed export says "0 of 1 exports complete." and leaves no file: tell that apart at once.
  const until = Date.now() + 170_000;
  while (!existsSync(join(downloads, file))) {
    const text = await message();
    if (text.startsWith("0 of 1") || Date.now() > until) throw new Error(`${format} export: ${text}`);
    await sleep(300);
  }
  const path = await waitForFile(downloads, file);
  expect(await message(), `${format} export`).toBe("1 of 1 exports complete.");
  return path;
}

const message = () => app.execute<string>(`return document.querySelector(".message-line")?.textContent ?? ""`);

/** Waits until the open preview shows its output frame (or an error) and answers the error line. */
async function waitForPreview(): Promise<string> {
  await app.waitFor(
    `const panel = document.querySelector(".preview-comparison");
     return panel && !panel.querySelector(".loading") && !/Encoding|Generating/.test(panel.querySelector(".caption")?.textContent ?? "") &&
       (panel.querySelector("img[alt='Encoded output frame']") || panel.querySelector(".error-line").textContent);`,
    [],
    120_000,
  );
  return app.execute<string>(`return document.querySelector(".preview-comparison .error-line").textContent`);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-gif-source-"));
  downloads = join(work, "Downloads");
  run("ffmpeg", [
    ...["-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=20:duration=10"],
    ...["-vf", "split[a][b];[a]palettegen[p];[b][p]paletteuse", join(work, "Spin.gif")],
  ]);
  run("convert", ["-size", "640x480", "xc:#208080", join(work, "Still.png")]);
  ({ app } = await startWorkspace(work, downloads));
  await waitForWindow("Vantrel");
});

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a GIF source in the real window", () => {
  it("is previewed and played beside its source", async () => {
    expect(identify(join(work, "Spin.gif"))).toEqual({ format: "GIF", width: 320, height: 240, frames: 200 });
    await app.click(await app.findElement("button.choose-files"));
    await answerDialog("Add files to Vantrel", join(work, "Spin.gif"));
    await app.waitFor(`return document.querySelector(".file-editor h2")?.textContent === "Spin.gif"`, [], 60_000);
    expect(await waitForPreview()).toBe("");
    await shot("gif-source-preview");

    await clickText("button", "Play preview");
    await app.waitFor(`return document.querySelector(".play")?.textContent.trim() === "Pause"`, [], 30_000);
    await sleep(1_500);
    // Playing draws the GIF's frames onto the panes' canvases.
    const drawn = await app.execute<number>(
      `const canvas = document.querySelector(".preview-comparison canvas");
       if (!canvas || !canvas.width) return 0;
       const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
       let lit = 0;
       for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) lit++;
       return lit;`,
    );
    expect(drawn).toBeGreaterThan(0);
    await shot("gif-source-playing");
    await clickText("button", "Pause preview");
    await app.waitFor(`return document.querySelector(".play")?.textContent.trim() === "▶ Play"`);
  });

  it("is exported to MP4, GIF and PNG after the preview", async () => {
    const mp4 = await exportAs("mp4", "Spin-vantrel.mp4");
    expect(probe(mp4)).toMatchObject({ codec: "h264", width: 320, height: 240 });
    expect(Math.abs(probe(mp4).duration - 10)).toBeLessThan(0.15);

    const gif = await exportAs("gif", "Spin-vantrel.gif");
    expect(identify(gif)).toEqual({ format: "GIF", width: 320, height: 240, frames: 100 });

    const png = await exportAs("png", "Spin-vantrel.png");
    expect(identify(png)).toEqual({ format: "PNG", width: 320, height: 240, frames: 1 });
  });

  it("is joined with a still into one MP4", async () => {
    await app.click(await app.findElement("button.back-button"));
    await clickText("button", "Add files");
    await clickText("dialog[open] button.primary", "Add files");
    await answerDialog("Add files to Vantrel", join(work, "Still.png"));
    await app.waitFor(`return document.querySelectorAll(".queue-row").length === 2`, [], 60_000);
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "Batch Editor"`, [], 10_000);
    await clickText(".settings-aside label", "Join into one file");
    await app.waitFor(`return Boolean(document.querySelector(".settings-aside .single-output"))`);
    await app.execute(
      `const field = [...document.querySelectorAll(".settings-aside .single-output label")].find((l) => l.textContent.trim().startsWith("Output type"));
       const select = field.querySelector("select");
       select.value = "mp4";
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
    );
    await app.waitFor(`return document.querySelector(".export-button")?.getAttribute("aria-label") === arguments[0]`, [
      "Export joined MP4 file",
    ]);
    await app.click(await app.findElement(".export-button"));
    await app.waitFor(
      `return /Combined export/.test(document.querySelector(".message-line")?.textContent ?? "") && !document.querySelector(".single-output progress")`,
      [],
      170_000,
    );
    expect(await app.execute(`return document.querySelector(".message-line").textContent`)).toMatch(
      /^Combined export complete\./,
    );
    await shot("gif-source-joined");
    const joined = probe(await waitForFile(downloads, "Joined video-vantrel.mp4"));
    // The GIF's 10 s and the still's default second.
    expect(joined.codec).toBe("h264");
    expect(Math.abs(joined.duration - 11)).toBeLessThan(0.15);
  });

  it("is previewed and exported again to WebM and GIF after the join", async () => {
    await clickText(".settings-aside label", "Individual files");
    await app.waitFor(`return !document.querySelector(".settings-aside .single-output")`);
    await app.execute(
      `[...document.querySelectorAll(".queue-row")].find((row) => row.textContent.includes("Spin.gif")).querySelector(".edit-button").click()`,
    );
    await app.waitFor(`return document.querySelector(".file-editor h2")?.textContent === "Spin.gif"`, [], 30_000);
    expect(await waitForPreview()).toBe("");

    const webm = await exportAs("webm", "Spin-vantrel.webm");
    expect(probe(webm)).toMatchObject({ codec: "vp9", width: 320, height: 240 });
    const gif = await exportAs("gif", "Spin-vantrel (2).gif");
    expect(identify(gif)).toEqual({ format: "GIF", width: 320, height: 240, frames: 100 });
  });
});
