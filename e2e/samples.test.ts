/**
 * The sample workflows in the real window, as a user meets them on the empty workspace: the
 * list, "Show more scenarios", two workflows loaded from the embedded sample media and exported
 * into Downloads (outputs opened with ffprobe and ImageMagick), and the sample credits page.
 * The sample media come from tools/make-sample-media.sh at build time.
 */
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sleep, waitForFile } from "./file-driving";
import { startWorkspace, type App } from "./harness";

let app: App;
let work: string;
let downloads: string;
let start: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

async function clickButton(label: string) {
  await app.waitFor(
    `return [...document.querySelectorAll("button")].some((b) => !b.disabled && (b.textContent.trim() === arguments[0] || b.getAttribute("aria-label") === arguments[0]))`,
    [label],
    60_000,
  );
  for (const id of await app.findElements("button")) {
    const matches = await app.execute<boolean>(
      `const [b, label] = arguments; return b.textContent.trim() === label || b.getAttribute("aria-label") === label;`,
      [{ "element-6066-11e4-a52e-4f735466cecf": id }, label],
    );
    if (matches) return app.click(id);
  }
  throw new Error(`no button ${label}`);
}

const message = () => app.execute<string>(`return document.querySelector(".message-line")?.textContent ?? ""`);

function filesIn(dir: string): string[] {
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => !name.endsWith(".wkdownload") && statSync(join(dir, name)).size > 0)
    .sort();
}

/** Unpacks a downloaded ZIP into a folder of its own and lists it. */
function unzipped(zip: string, into: string): string[] {
  mkdirSync(into, { recursive: true });
  execFileSync("unzip", ["-q", "-o", zip, "-d", into]);
  rmSync(zip);
  return readdirSync(into).sort();
}

const probe = (path: string) =>
  execFileSync(
    "ffprobe",
    ["-v", "error", "-show_entries", "stream=codec_type,channels:format=duration", "-of", "compact=p=0:nk=1", path],
    { encoding: "utf8" },
  )
    .trim()
    .split("\n");

const identify = (path: string) => execFileSync("identify", ["-format", "%m %wx%h", path], { encoding: "utf8" });

async function freshWorkspace() {
  await app.navigate(start);
  await app.waitFor(`return Boolean(document.querySelector("section[aria-label='Sample workflows']"))`, [], 60_000);
}

/** Loads a workflow of the longer list into a new workspace and waits for its message. */
async function loadWorkflow(title: string, files: number) {
  await freshWorkspace();
  await clickButton("Show more scenarios");
  await clickButton(title);
  await app.waitFor(
    `return document.querySelector(".message-line")?.textContent.startsWith(arguments[0])`,
    [`Loaded ${files}/${files} files: `],
    60_000,
  );
}

async function exportAll(): Promise<string> {
  await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
  await app.click(await app.findElement(".export-button"));
  await app.waitFor(
    `return /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
    [],
    180_000,
  );
  return message();
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-samples-"));
  downloads = join(work, "Downloads");
  ({ app } = await startWorkspace(work, downloads));
  start = await app.url();
});

afterAll(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

describe("sample workflows in the real window", () => {
  it("suggests the desktop's three workflows and shows the rest on request", async () => {
    const titles = () =>
      app.execute<string[]>(
        `return [...document.querySelectorAll("section[aria-label='Sample workflows'] button.workflow")].map((b) => b.getAttribute("aria-label"))`,
      );
    expect(await app.execute(`return document.querySelector(".sample-workflows h2").textContent`)).toBe(
      "Try a sample workflow",
    );
    expect(await titles()).toEqual([
      "Get 3 web images under 250 KB each without resizing",
      "Give one outdoor photo a sunset sky",
      "Give two outdoor photos a sunset sky",
    ]);
    await shot("samples-welcome");
    await clickButton("Show more scenarios");
    expect(await titles()).toHaveLength(15);
    expect(await app.execute(`return document.querySelector(".sample-workflows .credits").textContent`)).toMatch(
      /Photo samples are cropped from the footage\. WAV samples are generated tones\.$/,
    );
    await shot("samples-all");
  });

  it("loads the audio workflow and exports its three files as mono sound", async () => {
    await clickButton("Compress or convert three audio files");
    await app.waitFor(
      `return /^Loaded 3\\/3 files: /.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      60_000,
    );
    expect(await message()).toBe(
      "Loaded 3/3 files: Compress or convert three audio files. Try MP3, mono, or a lower bitrate. M4A and Opus are also available where supported. Listen to each output. What to check: Check channel count, audible differences and size. MP3 exports use the local encoder; compare them with M4A or Opus.",
    );
    await shot("samples-audio-loaded");
    expect(await exportAll()).toBe("3 of 3 exports complete.");
    const files = unzipped(await waitForFile(downloads, "vantrel-exports.zip"), join(work, "audio"));
    expect(files).toHaveLength(3);
    expect(files.map((name) => name.replace(/\.(m4a|ogg|wav)$/, ""))).toEqual([
      "Generated mono tone-vantrel",
      "Generated stereo melody-vantrel",
      "Vantrel sample music-vantrel",
    ]);
    for (const name of files) {
      const [stream, duration] = probe(join(work, "audio", name));
      expect(stream).toBe("audio|1");
      expect(Number(duration)).toBeGreaterThan(name.startsWith("Vantrel") ? 2.8 : 5.8);
    }
    await shot("samples-audio-exported");
  });

  it("loads the product photo workflow and exports three 800 px wide JPEGs", async () => {
    await loadWorkflow("Resize and watermark product photos", 3);
    expect(await exportAll()).toBe("3 of 3 exports complete.");
    const dir = join(work, "photos");
    const files = unzipped(await waitForFile(downloads, "vantrel-exports.zip"), dir);
    expect(files).toEqual([
      "City landscape-vantrel.jpg",
      "City portrait-vantrel.jpg",
      "City transparent badge-vantrel.jpg",
    ]);
    expect(files.map((name) => identify(join(dir, name)))).toEqual(["JPEG 800x533", "JPEG 800x1200", "JPEG 800x800"]);
    await shot("samples-photos-exported");
  });

  it("adds a sample from the Add files dialog's picker, and refuses the remote one", async () => {
    const openDialog = async () => {
      await app.click(await app.findElement("button[aria-label='Add files']"));
      await app.waitFor(`return Boolean(document.querySelector("dialog[open] select[aria-label='Add sample files']"))`);
    };
    await openDialog();
    const rows = () => app.execute<number>(`return document.querySelectorAll(".queue-row").length`);
    const before = await rows();
    const choose = (id: string) =>
      app.execute(
        `const select = document.querySelector("dialog[open] select[aria-label='Add sample files']");
         select.value = arguments[0];
         select.dispatchEvent(new Event("change", { bubbles: true }));`,
        [id],
      );
    await choose("grapefruit");
    await app.waitFor(
      `return [...document.querySelectorAll(".queue-name")].some((n) => n.textContent === "grapefruit.jpg")`,
      [],
      60_000,
    );
    expect(await rows()).toBe(before + 1);
    await shot("samples-picker-added");
    // The dialog closed with the added file.
    await app.waitFor(`return !document.querySelector("dialog[open]")`);
    await openDialog();
    await choose("maximus");
    await app.waitFor(
      `return /^Could not add /.test(document.querySelector("dialog[open]")?.textContent.match(/Could not add .*/)?.[0] ?? "")`,
      [],
      30_000,
    );
    expect(await app.execute(`return document.querySelector("dialog[open]").textContent`)).toContain(
      "Could not add Are You Not Entertained? · GIF Host. Could not open this link. Use a direct HTTPS file URL that allows access from other sites, or save the file and choose it in Vantrel.",
    );
    expect(await rows()).toBe(before + 1);
    await shot("samples-picker-refused");
    await app.keys(["\uE00C"]);
    await app.waitFor(`return !document.querySelector("dialog[open]")`);
  });

  it("adds the two drawn sample images from the files dialog", async () => {
    await app.keys(["\uE009", "o"]);
    await app.waitFor(`return Boolean(document.querySelector("dialog[open]"))`);
    await clickButton("Add sample images");
    await app.waitFor(
      `return /Synthetic color gradient\.jpg/.test(document.querySelector("dialog[open]")?.textContent ?? "")`,
      [],
      60_000,
    );
    const names = await app.execute<string>(`return document.querySelector("dialog[open]").textContent`);
    expect(names).toContain("Synthetic transparent graphic.png");
    expect(names).toContain("Synthetic color gradient.jpg");
    await shot("samples-files-dialog");
  });

  it("loads the soundtrack removal workflow and exports the traffic clip without sound", async () => {
    await loadWorkflow("Remove the soundtrack from a video", 1);
    expect(await exportAll()).toBe("1 of 1 exports complete.");
    const name = (await app.execute<string>(`return document.querySelector(".output-filename span")?.textContent`))!;
    // One video stream and no sound, the clip's whole length.
    const [stream, duration, ...more] = probe(await waitForFile(downloads, name));
    expect([stream, more]).toEqual(["video", []]);
    expect(Number(duration)).toBeGreaterThan(5.5);
    await shot("samples-strip-audio-exported");
  });

  it("runs the sunset workflow's premium request up to the box: the JSON error and a disabled confirm", async () => {
    await freshWorkspace();
    await clickButton("Give one outdoor photo a sunset sky");
    await app.waitFor(
      `return /^Loaded 1\\/1 files: /.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      60_000,
    );
    await app.waitFor(
      `return document.querySelector("textarea")?.value === "Replace the sky with a sunset."`,
      [],
      30_000,
    );
    await clickButton("Run request");
    await app.waitFor(
      `return Boolean(document.querySelector("section[aria-label='Premium conversion'] [role=alert]"))`,
      [],
      30_000,
    );
    const box = await app.execute<{
      text: string;
      alert: string;
      confirm: boolean;
    }>(
      `const box = document.querySelector("section[aria-label='Premium conversion']");
       const confirm = [...box.querySelectorAll("button")].find((b) => b.textContent.trim() === "Confirm premium edit");
       return { text: box.textContent, alert: box.querySelector("[role=alert]").textContent, confirm: confirm.disabled };`,
    );
    expect(box.text).toContain("This edit needs a cloud image model.");
    expect(box.text).toContain("City landscape.jpg");
    // The web engine's own sentence for an answer that is no JSON (the start page).
    const jsonError = await app.executeAsync<string>(
      `const done = arguments[0];
       new Response("<!doctype html>").json().catch((error) => done(error.message));`,
    );
    expect(box.alert).toBe(jsonError);
    expect(box.confirm).toBe(true);
    await shot("samples-premium-box");
    await clickButton("Cancel");
    await app.waitFor(`return !document.querySelector("section[aria-label='Premium conversion']")`);
  });

  it("loads the looping GIF workflow and exports one 320 × 320 GIF of 2.25 s from the three photos", async () => {
    await loadWorkflow("Make a looping GIF from three photos", 3);
    const before = filesIn(downloads);
    await app.waitFor(`return !document.querySelector(".export-button")?.disabled`, [], 60_000);
    await app.click(await app.findElement(".export-button"));
    const until = Date.now() + 120_000;
    let made: string[] = [];
    while ((made = filesIn(downloads).filter((n) => !before.includes(n) && n.endsWith(".gif"))).length === 0) {
      if (Date.now() > until) throw new Error(`no GIF in ${downloads}: ${await message()}`);
      await sleep(300);
    }
    await sleep(500);
    const frames = execFileSync("identify", ["-format", "%w %h %T\n", join(downloads, made[0]!)], { encoding: "utf8" })
      .trim()
      .split("\n")
      .map((line) => line.split(" ").map(Number));
    expect(new Set(frames.map(([w, h]) => `${w}x${h}`))).toEqual(new Set(["320x320"]));
    expect(frames.reduce((sum, [, , delay]) => sum + delay!, 0)).toBeCloseTo(225, -1);
    await shot("samples-gif-exported");
  });

  it("serves the credits page naming every shipped sample", async () => {
    await app.navigate(new URL("/sample-credits.html", start).href);
    await app.waitFor(`return document.title === "Vantrel sample media credits"`);
    const text = await app.execute<string>(`return document.body.textContent`);
    for (const name of [
      "city-traffic.mp4",
      "city-buses.mp4",
      "city-traffic-stream.mp4",
      "big-buck-bunny.mp4",
      "flower.mp4",
      "bouncing-ball.gif",
      "rotating-earth.gif",
      "sample-image-1.jpg",
      "sample-image-2.jpg",
      "sample-image-3.png",
      "grapefruit.jpg",
      "music.mp3",
      "t-rex-roar.mp3",
    ])
      expect(text).toContain(name);
    await shot("samples-credits");
  });
});
