// The real window as a user meets it: its size and title, and a right-click that opens the
// page's own menu and no web view menu.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, type App } from "./harness";

let app: App;
let dir: string;

const sh = (cmd: string, args: string[]) => execFileSync(cmd, args, { encoding: "utf8" }).trim();
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function differingPixels(a: string, b: string): number {
  try {
    return Number(execFileSync("compare", ["-metric", "AE", a, b, "null:"], { encoding: "utf8", stdio: "pipe" }) || 0);
  } catch (error) {
    // compare exits with 1 when the images differ and reports the count on stderr
    return Number(
      String((error as { stderr?: string }).stderr ?? "")
        .trim()
        .split(" ")[0],
    );
  }
}

function windowId(): string {
  for (let i = 0; i < 50; i++) {
    try {
      const ids = sh("xdotool", ["search", "--onlyvisible", "--name", "^Vantrel$"]).split("\n").filter(Boolean);
      if (ids.length) return ids[ids.length - 1];
    } catch {
      // not mapped yet
    }
    execFileSync("sleep", ["0.1"]);
  }
  throw new Error("no visible window named Vantrel");
}

beforeAll(async () => {
  dir = process.env.VANTREL_E2E_SCREENSHOTS ?? mkdtempSync(join(tmpdir(), "vantrel-shell-e2e-"));
  app = await startApp();
});

afterAll(async () => {
  await app?.stop();
  if (!process.env.VANTREL_E2E_SCREENSHOTS) rmSync(dir, { recursive: true, force: true });
});

describe("main window", () => {
  it("opens at 1180 × 900 with the title Vantrel and shows the start page", async () => {
    const id = windowId();
    const geometry = sh("xdotool", ["getwindowgeometry", "--shell", id]);
    expect(geometry).toMatch(/^WIDTH=1180$/m);
    expect(geometry).toMatch(/^HEIGHT=900$/m);
    // The web view fills the width; the standard menu bar takes part of the height.
    expect(await app.execute("return [innerWidth, document.title, location.href]")).toEqual([
      1180,
      "Vantrel",
      "vantrel://localhost/",
    ]);
  });

  it("a right-click reaches the page already cancelled and opens only the page's own menu", async () => {
    await app.execute(`
      window.__vantrelMenus = [];
      document.addEventListener("contextmenu", (e) => window.__vantrelMenus.push(e.defaultPrevented));
      document.activeElement?.blur();`);
    const id = windowId();
    // The pointer rests where it will click, and no focus ring is drawn: the page's menu takes
    // the focus when it opens, and neither may change pixels outside it.
    sh("xdotool", ["mousemove", "--window", id, "400", "300"]);
    const before = join(dir, "before.png");
    const after = join(dir, "after.png");
    // Wait until the screen is still (the workspace may fade in), then right-click.
    sh("import", ["-window", "root", before]);
    for (let i = 0; i < 30; i++) {
      await sleep(300);
      sh("import", ["-window", "root", after]);
      if (differingPixels(before, after) === 0) break;
      sh("cp", [after, before]);
    }
    // A web view menu is a window of its own.
    const visibleWindows = () => sh("xdotool", ["search", "--onlyvisible", "--maxdepth", "2", "--name", ""]);
    const windowsBefore = visibleWindows();
    sh("xdotool", ["click", "3"]);
    await sleep(700);
    sh("import", ["-window", "root", after]);
    expect(visibleWindows()).toBe(windowsBefore);
    expect(await app.execute("return window.__vantrelMenus")).toEqual([true]);
    const menu = await app.execute<{ labels: string[]; box: number[]; pageTop: number }>(
      `const menu = document.querySelector(".workspace-menu");
       const b = menu.getBoundingClientRect();
       return {
         labels: [...menu.querySelectorAll("[role=menuitem]")].map((e) => e.textContent.trim()),
         box: [b.left, b.top, b.right, b.bottom],
         pageTop: outerHeight - innerHeight,
       };`,
    );
    expect(menu.labels).toEqual(["Add files…", "Manage selection…"]);
    // Outside the page's menu and its shadow nothing was drawn over the window. (The engine may
    // render a tile of text again with other antialiasing once the menu's layer is added: a few
    // hundred pixels, far below what a menu covers.)
    const window = Object.fromEntries(
      sh("xdotool", ["getwindowgeometry", "--shell", id])
        .split("\n")
        .map((line) => line.split("=")),
    );
    const margin = 48;
    const [left, top, right, bottom] = menu.box;
    const x0 = Math.floor(+window.X + left! - margin);
    const y0 = Math.floor(+window.Y + menu.pageTop + top! - margin);
    const x1 = Math.ceil(+window.X + right! + margin);
    const y1 = Math.ceil(+window.Y + menu.pageTop + bottom! + margin);
    for (const image of [before, after])
      sh("convert", [image, "-fill", "black", "-draw", `rectangle ${x0},${y0} ${x1},${y1}`, image]);
    expect(differingPixels(before, after)).toBeLessThan(2000);
  });
});
