/**
 * Menus, reordering and the "Add files" dialog in the real window, used as a user would: three
 * images added through the dialog, reordered by dragging their grips with the X server's mouse
 * (xdotool) and exported as a ZIP whose entries follow the new order; a row's menu opened by a
 * right-click and by Shift+F10; "Reveal original" reaching the (stand-in) file manager; menus
 * near the window's corners kept 6 px inside; a file dropped on the dialog's drop zone.
 * Sample media: three small PNGs drawn here with ImageMagick's convert.
 */
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { answerDialog, dragFilesOntoWindow, geometry, helper, sleep, waitForWindow, xdotool } from "./file-driving";
import { startWorkspace, type App } from "./harness";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const NAMES = ["one", "two", "three"];

let app: App;
let work: string;
let downloads: string;
let manager: ChildProcess | undefined;
const shots = process.env.VANTREL_SCREENSHOTS;

async function shot(name: string) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const shownLog = () => (existsSync(join(work, "shown.log")) ? readFileSync(join(work, "shown.log"), "utf8") : "");
const rowNames = () =>
  app.execute<string[]>(`return [...document.querySelectorAll(".queue-row .queue-name")].map((e) => e.textContent)`);
const menuLabels = () =>
  app.execute<string[]>(
    `return [...document.querySelectorAll(".workspace-menu [role=menuitem]")].map((e) => e.textContent.trim())`,
  );
/** The open menu's distances to the viewport's four edges. */
const menuInsets = () =>
  app.execute<{ left: number; top: number; right: number; bottom: number }>(
    `const box = document.querySelector(".workspace-menu").getBoundingClientRect();
     return { left: box.left, top: box.top, right: innerWidth - box.right, bottom: innerHeight - box.bottom };`,
  );

async function clickSelector(selector: string) {
  await app.waitFor(`return Boolean(document.querySelector(arguments[0]))`, [selector]);
  await app.click(await app.findElement(selector));
}

/** Maps page coordinates to the screen: the window's origin, found by moving the real pointer. */
let origin = { x: 0, y: 0 };
async function findPageOrigin() {
  const window = geometry(await waitForWindow("Vantrel"));
  await app.execute(
    `window.__lastPointer = null;
     addEventListener("pointermove", (e) => (window.__lastPointer = [e.clientX, e.clientY]), true);`,
  );
  const probe = { x: window.x + 300, y: window.y + 200 };
  xdotool("mousemove", "--sync", `${probe.x}`, `${probe.y}`);
  xdotool("mousemove", "--sync", `${probe.x + 1}`, `${probe.y + 1}`);
  await app.waitFor(`return window.__lastPointer`);
  // A busy page may deliver the first move late: the last event seen after a pause is the second.
  await sleep(300);
  const [clientX, clientY] = await app.execute<[number, number]>(`return window.__lastPointer`);
  origin = { x: probe.x + 1 - clientX, y: probe.y + 1 - clientY };
}

/** The screen point at `fx`, `fy` of the first element matching `selector` (fractions of its box). */
async function screenPoint(selector: string, fx = 0.5, fy = 0.5) {
  const box = await app.execute<{
    left: number;
    top: number;
    width: number;
    height: number;
  }>(
    `const b = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: b.left, top: b.top, width: b.width, height: b.height };`,
    [selector],
  );
  return {
    x: Math.round(origin.x + box.left + box.width * fx),
    y: Math.round(origin.y + box.top + box.height * fy),
  };
}

/**
 * Waits until the queue's rows stand still: after a reorder they glide to their places for
 * 180 ms, and a point read from a gliding row misses it once the row arrives.
 */
const rowsAtRest = () =>
  app.waitFor(`return document.querySelector(".queue-rows").getAnimations({ subtree: true }).length === 0`);

/**
 * Puts the real pointer on the grip of row `index`, checking in the page that the point hits that
 * grip (and that the grip takes presses) before answering it.
 */
async function pointAtGrip(index: number) {
  const grip = `.queue-slot:nth-child(${index + 1}) .grip`;
  for (let attempt = 1; ; attempt++) {
    await rowsAtRest();
    const point = await screenPoint(grip);
    xdotool("mousemove", "--sync", `${point.x}`, `${point.y}`);
    await sleep(150);
    const hit = await app.execute<string>(
      `const grip = document.querySelector(arguments[0]);
       const under = document.elementFromPoint(arguments[1], arguments[2]);
       return grip.disabled ? "disabled" : under?.closest(".grip") === grip ? "grip" : String(under?.className);`,
      [grip, point.x - origin.x, point.y - origin.y],
    );
    if (hit === "grip") return point;
    if (attempt === 3) throw new Error(`the pointer at ${point.x},${point.y} is over "${hit}", not ${grip}`);
  }
}

/** Drags the grip of row `from` (0-based) to `fy` of row `to`'s height, checking the order before the release. */
async function dragGrip(from: number, to: number, fy: number, expectedBeforeRelease: string[]) {
  const start = await pointAtGrip(from);
  const end = await screenPoint(`.queue-slot:nth-child(${to + 1}) .queue-row`, 0.5, fy);
  xdotool("mousedown", "1");
  await app.waitFor(`return document.querySelector(".queue-drag-preview") !== null`);
  for (let i = 1; i <= 10; i++) {
    xdotool("mousemove", `${start.x}`, `${Math.round(start.y + ((end.y - start.y) * i) / 10)}`);
    await sleep(60);
  }
  await app.waitFor(
    `return JSON.stringify([...document.querySelectorAll(".queue-row .queue-name")].map((e) => e.textContent)) === arguments[0]`,
    [JSON.stringify(expectedBeforeRelease.map((n) => `${n}.png`))],
  );
  await shot(`drag-${from}-${to}`);
  xdotool("mouseup", "1");
  await app.waitFor(`return document.querySelector(".queue-drag-preview") === null`);
}

/** Sends keys to the window through the X server, with the window focused first. */
async function windowKeys(combo: string) {
  const id = await waitForWindow("Vantrel");
  xdotool("windowfocus", "--sync", id);
  xdotool("sleep", "0.3");
  xdotool("key", "--clearmodifiers", combo);
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), "vantrel-e2e-menus-"));
  downloads = join(work, "Downloads");
  const colours = ["#c0392b", "#27ae60", "#2c3e50", "#8e44ad"];
  for (const [index, name] of [...NAMES, "four"].entries()) {
    execFileSync("convert", ["-size", "320x200", `xc:${colours[index]}`, join(work, `${name}.png`)]);
  }
  manager = spawn(helper("vantrel-fake-file-manager"), [join(work, "shown.log")], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((ready, failed) => {
    manager!.stdout!.once("data", () => ready());
    manager!.once("exit", () => failed(new Error("the stand-in file manager did not start")));
  });
  ({ app } = await startWorkspace(work, downloads));
});

afterAll(async () => {
  await app?.stop();
  manager?.kill();
  rmSync(work, { recursive: true, force: true });
});

describe("menus and reordering in the real window", () => {
  it("adds three images through the Add files dialog", async () => {
    await clickSelector("button.choose-files");
    await answerDialog("Add files to Vantrel", join(work, "one.png"));
    await app.waitFor(`return document.querySelector("header h1")?.textContent === "File Editor"`, [], 60_000);
    await clickSelector("button.back-button");
    for (const [index, name] of NAMES.slice(1).entries()) {
      await clickSelector(".queue-panel .add-button");
      await app.waitFor(`return document.querySelector("dialog[open] #add-files-heading") !== null`);
      if (index === 0) await shot("add-files-dialog");
      await clickSelector("dialog[open] .drop-box button.primary");
      await answerDialog("Add files to Vantrel", join(work, `${name}.png`));
      await app.waitFor(`return document.querySelectorAll(".queue-row").length === ${index + 2}`, [], 60_000);
      // The dialog closes once a file is in.
      await app.waitFor(`return !document.querySelector("dialog[open]")`);
    }
    expect(await rowNames()).toEqual(["one.png", "two.png", "three.png"]);
  });

  it("reorders the rows by dragging their grips, and the export keeps the new order", async () => {
    await findPageOrigin();
    // "one" past the middle of "three": last; then "three" into the upper half of "two": first.
    await dragGrip(0, 2, 0.7, ["two", "three", "one"]);
    await dragGrip(1, 0, 0.3, ["three", "two", "one"]);
    expect(await rowNames()).toEqual(["three.png", "two.png", "one.png"]);

    await clickSelector(".export-button");
    await app.waitFor(
      `return /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? "")`,
      [],
      120_000,
    );
    const zip = join(downloads, "vantrel-exports.zip");
    const until = Date.now() + 30_000;
    while (!existsSync(zip) && Date.now() < until) await sleep(200);
    await sleep(300);
    const entries = execFileSync("unzip", ["-Z1", zip], { encoding: "utf8" }).trim().split("\n");
    expect(entries).toEqual(["three-vantrel.png", "two-vantrel.png", "one-vantrel.png"]);
  });

  it("opens a row's menu by a right-click and by Shift+F10; Reveal original reaches the file manager", async () => {
    const name = await screenPoint(".queue-slot:nth-child(3) .queue-name");
    xdotool("mousemove", `${name.x}`, `${name.y}`);
    xdotool("click", "3");
    await app.waitFor(`return document.querySelector(".workspace-menu") !== null`);
    expect(await menuLabels()).toEqual([
      "Edit individually",
      "Export this file",
      "Reveal original",
      "Disable file",
      "Remove from queue",
    ]);
    await shot("row-right-click");
    await windowKeys("Escape");
    await app.waitFor(`return document.querySelector(".workspace-menu") === null`);

    await app.execute(`document.querySelectorAll(".queue-row .edit-button")[2].focus()`);
    await windowKeys("shift+F10");
    await app.waitFor(`return document.querySelector(".workspace-menu") !== null`);
    expect((await menuLabels())[0]).toBe("Edit individually");
    await shot("row-shift-f10");
    const reveal = await app.findElements(".workspace-menu [role=menuitem]");
    await app.click(reveal[2]!);
    const until = Date.now() + 10_000;
    while (!shownLog() && Date.now() < until) await sleep(100);
    expect(shownLog()).toBe(`ShowItems file://${work}/one.png\n`);
    expect(await app.execute(`return document.querySelector(".message-line")?.textContent ?? ""`)).not.toContain(
      "unavailable",
    );
  });

  it("keeps menus near the window's corners 6 px inside", async () => {
    const window = geometry(await waitForWindow("Vantrel"));
    // The page's own area; the window's overlay scroll bar covers the last pixels on the right
    // and takes right-clicks there itself.
    const viewport = await app.execute<[number, number]>(
      `return [document.documentElement.clientWidth, document.documentElement.clientHeight]`,
    );
    const corners: Array<[string, number, number, (insets: Awaited<ReturnType<typeof menuInsets>>) => void]> = [
      ["bottom-right", viewport[0] - 40, viewport[1] - 3, (i) => (expect(i.right).toBe(6), expect(i.bottom).toBe(6))],
      ["top-left", 2, 2, (i) => (expect(i.left).toBeGreaterThanOrEqual(2), expect(i.top).toBeGreaterThanOrEqual(2))],
      ["bottom-left", 3, viewport[1] - 3, (i) => expect(i.bottom).toBe(6)],
      ["top-right", viewport[0] - 40, 3, (i) => expect(i.right).toBe(6)],
    ];
    expect(window.width).toBeGreaterThan(0);
    for (const [corner, x, y, check] of corners) {
      xdotool("mousemove", `${origin.x + x}`, `${origin.y + y}`);
      xdotool("click", "3");
      await app.waitFor(`return document.querySelector(".workspace-menu") !== null`);
      check(await menuInsets());
      await shot(`menu-${corner}`);
      await windowKeys("Escape");
      await app.waitFor(`return document.querySelector(".workspace-menu") === null`);
    }
  });

  it("adds a file dropped on the Add files dialog's drop zone", async () => {
    await clickSelector(".queue-panel .add-button");
    await app.waitFor(`return document.querySelector("dialog[open] #add-files-heading") !== null`);
    const zone = await screenPoint("dialog[open] .drop-box");
    const window = geometry(await waitForWindow("Vantrel"));
    const at = {
      x: (zone.x - window.x) / window.width,
      y: (zone.y - window.y) / window.height,
    };
    await dragFilesOntoWindow([join(work, "four.png")], at, async () => {
      await app.waitFor(`return document.querySelectorAll(".queue-row").length === 4`, [], 60_000);
    });
    await app.waitFor(`return !document.querySelector("dialog[open]")`);
    expect((await rowNames()).at(-1)).toBe("four.png");
    await shot("after-drop");
  });
});
