/**
 * The preview comparison of camera and phone files in the real window (WebKitGTK), as a user:
 * the 29.97 fps 1080p H.264 High + AAC camera clip, which this engine's player refuses, plays in
 * the comparison (its position moves) or says that it cannot; twenty playback runs leave the web
 * process alive; and a rotated portrait HEVC phone clip shows its picture inside the stage in
 * every view (screenshots under $VANTREL_SCREENSHOTS).
 * Sample media: made here with Debian's ffmpeg (see camera-media.ts).
 */
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { CAMERA, PHONE, makeCameraMedia } from "./camera-media";
import { answerDialog, sleep, waitForWindow } from "./file-driving";
import { startWorkspace, type App } from "./harness";
import { clickText } from "./page-driving";
import { COMPARISON_TEXTS } from "../interface/src/workspace/preview/messages";

let app: App;
let work: string;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-camera-"));
  makeCameraMedia(work);
  ({ app } = await startWorkspace(work, join(work, "Downloads")));
  await waitForWindow("Vantrel");
}, 180_000);

afterAll(async () => {
  await app?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Opens `name` through the GTK file chooser, from the welcome screen or the file editor. */
async function openFile(name: string) {
  if (
    await app.execute<boolean>(
      `return Boolean(document.querySelector("button.choose-files"))`,
    )
  ) {
    await app.click(await app.findElement("button.choose-files"));
  } else {
    await app.click(await app.findElement("button.back-button"));
    await clickText(app, "button", "Add files");
    await app.waitFor(
      `return Boolean(document.querySelector("dialog[open] button.primary"))`,
    );
    await app.execute(
      `document.querySelector("dialog[open] button.primary").click()`,
    );
  }
  await answerDialog("Add files to Vantrel", join(work, name));
  await app.waitFor(
    `const row = [...document.querySelectorAll(".queue-row")].find((r) => r.textContent.includes(arguments[0]));
     if (document.querySelector(".file-editor h2")?.textContent === arguments[0]) return true;
     row?.querySelector(".edit-button")?.click();
     return false;`,
    [name],
    60_000,
  );
  await app.waitFor(
    `const panel = document.querySelector(".preview-comparison");
     return panel && !panel.querySelector(".loading") && Boolean(panel.querySelector("img[alt='Encoded output frame']") || panel.querySelector(".error-line").textContent);`,
    [],
    120_000,
  );
  expect(
    await app.execute<string>(
      `return document.querySelector(".preview-comparison .error-line").textContent`,
    ),
  ).toBe("");
}

const playback = () =>
  app.execute<{
    button: string;
    position: number;
    error: string;
    welcome: boolean;
  }>(
    `return {
       button: document.querySelector(".play")?.textContent.trim() ?? "",
       position: parseFloat(document.querySelector(".transport .position")?.textContent ?? "NaN"),
       error: document.querySelector(".preview-comparison .error-line")?.textContent ?? "",
       welcome: Boolean(document.querySelector(".welcome")),
     };`,
  );

describe("camera files in the preview comparison", () => {
  it("plays the camera clip past 1 s within 3 s of Play, or says that it cannot", async () => {
    await openFile(CAMERA.name);
    await shot("camera-compare");
    await clickText(app, "button", "Play preview");
    const pressed = Date.now();
    let state = await playback();
    while (
      Date.now() - pressed < 3_000 &&
      !(state.position > 1) &&
      !state.error
    ) {
      await sleep(100);
      state = await playback();
    }
    if (state.position > 1) await shot("camera-playing");
    // Playback that cannot start says so in the panel's own words; it never freezes silently.
    if (state.error) expect(state.error).toContain(COMPARISON_TEXTS.cannotPlay);
    else expect(state.position).toBeGreaterThan(1);
    await app.waitFor(
      `return document.querySelector(".play")?.textContent.trim() === "▶ Play"`,
      [],
      30_000,
    );
    // The still frames are back on the stage.
    expect(
      await app.execute<number>(
        `return document.querySelectorAll(".stage img").length`,
      ),
    ).toBeGreaterThan(0);
  }, 240_000);

  it("plays it twenty times with the web process alive", async () => {
    for (let run = 0; run < 20; run++) {
      await clickText(app, "button", "Play preview", 30_000);
      await sleep(1_500);
      const state = await playback();
      expect(state.welcome, `run ${run + 1}`).toBe(false);
      expect(state.error, `run ${run + 1}`).toBe("");
      // Pause when it still plays (the 2 s section may have ended meanwhile).
      await app.execute(
        `document.querySelector("button.play[aria-label='Pause preview']")?.click()`,
      );
      await app.waitFor(
        `return document.querySelector(".play")?.textContent.trim() === "▶ Play" && !document.querySelector(".preview-comparison .loading")`,
        [],
        120_000,
      );
    }
  }, 900_000);

  it("shows the portrait phone clip's picture inside the stage in every view", async () => {
    await openFile(PHONE.name);
    for (const [label, name] of [
      ["View original", "original"],
      ["View original and output side by side", "side"],
      ["View output", "output"],
      ["View original and output with comparison slider", "slider"],
    ] as const) {
      await clickText(app, "button", label);
      await sleep(300);
      const boxes = await app.execute<
        Array<{ top: number; bottom: number; left: number; right: number }>
      >(
        `const stage = document.querySelector(".stage").getBoundingClientRect();
         return [stage, ...[...document.querySelectorAll(".stage img")].map((i) => i.getBoundingClientRect())]
           .map((r) => ({ top: r.top, bottom: r.bottom, left: r.left, right: r.right }));`,
      );
      const [stage, ...images] = boxes;
      expect(images.length, name).toBeGreaterThan(0);
      for (const image of images) {
        expect(image.top, name).toBeGreaterThanOrEqual(stage!.top - 0.5);
        expect(image.bottom, name).toBeLessThanOrEqual(stage!.bottom + 0.5);
        expect(image.bottom - image.top, name).toBeGreaterThan(200);
      }
      await app.execute(
        `document.querySelector(".stage").scrollIntoView({ block: "center" })`,
      );
      await shot(`phone-${name}`);
    }
  }, 240_000);
});
