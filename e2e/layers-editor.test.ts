// The layers editor in the real window, used as a user would: a 10 s 720p clip chosen in the GTK
// dialog, then a text layer, a PNG logo anchored top-right, an SRT file and a music layer added
// and timed in the file editor's layers panel, exported to MP4 and downloaded, opened by ffprobe,
// its frames read by ffmpeg inside and outside each layer's window and its sound compared where
// the music plays and where it does not. The panel is looked at 1180 and 520 px wide.
// Media: e2e/layered-media.ts (ffmpeg, ImageMagick, sox and an SRT text).
import { existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { answerDialog, sleep, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { LAYER_LOOKS, loudness, makeLayerMedia, probeStreams, regionColours } from "./layered-media";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const TAB = "\uE004";
const CONTROL = "\uE009";
const shots = process.env.VANTREL_SCREENSHOTS;

let app: App;
let work: string;
let output: string;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-layers-editor-"));
  makeLayerMedia(work);
  ({ app } = await startWorkspace(work, join(work, "Downloads")));
});

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** The element that `script` finds (given `args`), scrolled clear of the floating save panel. */
async function element(script: string, args: unknown[] = []): Promise<string> {
  await app.waitFor(`return Boolean((() => { ${script} })())`, args);
  const found = await app.execute<Record<string, string>>(
    `const element = (() => { ${script} })(); element.scrollIntoView({ block: "center" }); return element;`,
    args,
  );
  return found[ELEMENT]!;
}

const byLabel = (label: string) =>
  element(
    `return [...document.querySelectorAll("button, textarea, input, select")].find((control) =>
       control.getAttribute("aria-label") === arguments[0] || control.textContent.trim() === arguments[0] ||
       control.closest("label")?.firstChild?.textContent?.trim() === arguments[0]);`,
    [label],
  );

async function click(label: string) {
  await app.click(await byLabel(label));
}

/** Types into a field as a user would: select what is there, type, leave with Tab. */
async function type(label: string, text: string) {
  await app.click(await byLabel(label));
  await app.keys([CONTROL, "a"]);
  await app.keys(text);
  await app.keys(TAB);
  await sleep(100);
}

async function addFileLayer(button: string, file: string) {
  await click(button);
  const input = await element(`return document.querySelector(".layers-panel input[type=file]")`);
  await app.chooseFile(input, join(work, file));
  await app.waitFor(`return document.querySelector(".layer-settings")?.getAttribute("aria-label") === arguments[0]`, [
    `Settings for ${file}`,
  ]);
}

async function windowWidth(width: number) {
  const id = await waitForWindow("Vantrel");
  xdotool("windowsize", "--sync", id, String(width), "900");
  await app.waitFor(`return window.innerWidth === arguments[0]`, [width]);
  await sleep(400);
}

const panelText = () => app.execute<string>(`return document.querySelector(".layers-panel").innerText`);

describe("the layers editor in the real window", () => {
  it("adds and times a text, a logo, a subtitle and a music layer", async () => {
    await click("Choose files");
    await answerDialog("Add files to Vantrel", join(work, "clip.mp4"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);

    await click("Add text layer");
    await type("Text", "Hello");
    await type("Start (s)", "1");
    await type("End (s)", "3");
    await click("Position middle center");
    await type("Text size (% height)", "20");
    expect(await panelText()).toContain("1.00s–3.00s");

    await addFileLayer("Add image layer", "logo.png");
    await type("Start (s)", "5");
    expect(await panelText()).toContain("top-right, 5% padding");

    await addFileLayer("Add subtitle layer", "cues.srt");
    expect(await panelText()).toContain("1 plain-text cues · permanently burned into output");

    await addFileLayer("Add audio layer", "music.wav");
    await type("Start (s)", "4");
    await type("End (s)", "6");
    await type("Volume (%)", "100");
    expect(await panelText()).toContain("4.00s–6.00s");
    expect(await panelText()).toContain("Mix with original · 100% volume · 0.00s offset");

    const rows = await app.execute<string[]>(
      `return [...document.querySelectorAll(".layer-row .layer-name")].map((name) => name.innerText.replace(/\\s+/g, " ").trim())`,
    );
    expect(rows).toEqual(["Hello Text", "logo.png Image", "cues.srt Subtitles", "music.wav Audio"]);
  });

  it("fits the panel into a narrow window", async () => {
    await click("logo.png Image");
    await app.waitFor(`return Boolean(document.querySelector("[aria-label='Layer position']"))`);
    for (const width of [1180, 520]) {
      await windowWidth(width);
      await app.execute(`document.querySelector(".layers-panel").scrollIntoView({ block: "start" })`);
      await sleep(300);
      if (shots) xdotool("key", "--clearmodifiers", "shift"); // wakes the X server's screen saver
      if (shots) await app.screenshot(join(shots, `layers-panel-${width}.png`));
      const overflow = await app.execute<number>(
        `return Math.max(...[...document.querySelectorAll(".layers-panel *")].map((e) => e.getBoundingClientRect().right)) - document.querySelector(".layers-panel").getBoundingClientRect().right`,
      );
      expect(overflow).toBeLessThanOrEqual(1);
    }
    await windowWidth(1180);
  });

  it("exports an MP4 that shows each layer only inside its window", async () => {
    await click("Export");
    await app.waitFor(
      `return /1 of 1 exports complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      170_000,
    );
    output = join(work, "Downloads", "clip-vantrel.mp4");
    const until = Date.now() + 30_000;
    while (!(existsSync(output) && statSync(output).size > 0)) {
      if (Date.now() > until) throw new Error(`no ${output}`);
      await sleep(200);
    }
    await sleep(500);

    const probe = probeStreams(output);
    expect(probe).toMatchObject({
      kinds: ["audio", "video"],
      width: 1280,
      height: 720,
    });
    expect(Math.abs(probe.duration - 10)).toBeLessThan(0.15);
    for (const [name, inside, outside] of [
      ["text", 2, 4],
      ["logo", 6, 2],
      ["subtitles", 8, 6],
    ] as const) {
      const { region, shows } = LAYER_LOOKS[name];
      expect([name, shows(regionColours(output, inside, region))]).toEqual([name, true]);
      expect([name, shows(regionColours(output, outside, region))]).toEqual([name, false]);
    }
    expect(loudness(output, 4.2, 1.6)).toBeGreaterThan(loudness(output, 1.2, 1.6) + 6);
  });
});
