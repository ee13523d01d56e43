// The editor panels in headless Chromium, driven with real pointer, keyboard and form events:
// hold versus drag on a trim handle (the page's clock faked), typed trim values, the background
// fields and the image-duration dialog.
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;

async function mountPanel(call: string): Promise<Page> {
  page = await openPage();
  const mount = `import("/src/workspace/test-hosts/panels.ts").then((module) => module.${call})`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector("main.vantrel > *", { timeout: 15_000 });
  } catch {
    // The dev server may reload the page once while it optimises new dependencies.
    await page.reload();
    await page.evaluate(mount);
  }
  return page;
}

const sent = () => page.evaluate(() => (window as unknown as { __sent: unknown[] }).__sent);
const zoom = () => page.locator(".zoom").innerText();

afterEach(async () => {
  await page?.close();
});

describe("a trim handle under the pointer", () => {
  it.each([
    ["held still for 550 ms doubles the zoom", 0, 550, "2×", false],
    ["released at 549 ms leaves the zoom", 0, 549, "1×", false],
    ["moved 6 px before the hold drags and never zooms", 6, 600, "1×", true],
  ] as const)("%s", async (_, move, wait, expected, drags) => {
    await mountPanel("mountTrimEditor()");
    // The page's clock stands still between the steps, so only `runFor` moves time on.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    const box = (await page.locator(".trim-handle-start").boundingBox())!;
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    if (move) await page.mouse.move(x + move, y, { steps: 3 });
    await page.clock.runFor(wait);
    await page.mouse.up();
    await page.clock.runFor(1_000);
    expect(await zoom()).toBe(expected);
    const patches = (await sent()) as { start?: number }[];
    expect(patches.length > 0).toBe(drags);
    if (drags) expect(patches.at(-1)!.start).toBeGreaterThan(2);
  });

  it("zooms only between 1 and 16, and the keys move the focused handle on the grid", async () => {
    await mountPanel("mountTrimEditor()");
    const out = page.getByRole("button", { name: "Zoom out trim timeline" });
    const zoomIn = page.getByRole("button", { name: "Zoom in trim timeline" });
    expect(await out.isDisabled()).toBe(true);
    for (let step = 0; step < 4; step++) await zoomIn.click();
    expect(await zoom()).toBe("16×");
    expect(await zoomIn.isDisabled()).toBe(true);
    await page.getByRole("button", { name: "Fit entire clip" }).click();
    expect(await zoom()).toBe("1×");
    await page.locator(".trim-handle-end").focus();
    await page.keyboard.press("Shift+ArrowRight");
    await page.keyboard.press("End");
    expect(await sent()).toEqual([{ end: 8.1 }, { end: 20 }]);
  });
});

describe("the trim number fields typed key by key", () => {
  // The source is 20 s long with 2–8 s kept, so the start may go up to 7.99 and the end down
  // to 2.01. Each value is typed with real keystrokes and committed with the key given.
  it.each([
    ["End · seconds", "12", "Enter", [{ end: 12 }], "12.00"],
    ["End · seconds", "3.14159", "Enter", [{ end: 3.14 }], "3.14"],
    ["End · seconds", "7.5", "Tab", [{ end: 7.5 }], "7.50"],
    ["Start · seconds", "2.345", "Tab", [{ start: 2.35 }], "2.35"],
    ["Start · seconds", "25", "Enter", [{ start: 7.99 }], "7.99"],
    ["End · seconds", "30", "Enter", [{ end: 20 }], "20.00"],
    ["End · seconds", "0", "Enter", [{ end: 2.01 }], "2.01"],
    ["Start · seconds", "-3", "Enter", [{ start: 0 }], "0.00"],
    ["End · seconds", "", "Tab", [], "8.00"],
  ] as const)("%s: %j then %s", async (label, typed, commit, expected, shown) => {
    await mountPanel("mountTrimEditor()");
    const field = page.getByLabel(label);
    await field.click();
    await page.keyboard.press("ControlOrMeta+A");
    await page.keyboard.press("Backspace");
    await page.keyboard.type(typed, { delay: 20 });
    // Nothing is sent and the field keeps what was typed until the value is committed.
    expect(await sent()).toEqual([]);
    expect(await field.inputValue()).toBe(typed);
    await page.keyboard.press(commit);
    expect(await sent()).toEqual(expected);
    expect(await field.inputValue()).toBe(shown);
  });
});

describe("the joined timeline", () => {
  it("shows the clips in queue order and loads no source context", async () => {
    await mountPanel("mountJoinedTrim()");
    await page.waitForTimeout(400);
    expect(await page.locator(".trim-note").innerText()).toBe("Joined timeline · clip boundaries follow queue order");
    const boxes = await page
      .locator(".trim-clip")
      .evaluateAll((clips) =>
        clips.map((clip) => [(clip as HTMLElement).style.left, (clip as HTMLElement).style.width]),
      );
    expect(boxes).toEqual([
      ["0%", "25%"],
      ["25%", "50%"],
      ["75%", "25%"],
    ]);
    expect(await page.evaluate(() => (window as unknown as { __requests: { count: number } }).__requests.count)).toBe(
      0,
    );
  });
});

describe("the background fields", () => {
  it("keep the colour while transparent is on; unchecking and picking sends transparent false", async () => {
    await mountPanel(`mountBackgroundFields({ color: "#ffffff", transparent: true })`);
    const color = page.getByLabel("Background color");
    expect(await color.isDisabled()).toBe(true);
    await page.getByLabel("Transparent background").uncheck();
    expect(await sent()).toEqual([{ color: "#ffffff", transparent: false }]);
  });

  it("send the picked colour with transparent false", async () => {
    await mountPanel(`mountBackgroundFields({ color: "#ffffff", transparent: false })`);
    await page.getByLabel("Background color").fill("#ff8800");
    expect(await sent()).toEqual([{ color: "#ff8800", transparent: false }]);
  });
});

describe("the image-duration dialog", () => {
  it.each([
    ["a valid duration as the batch default", "2", true, [{ seconds: 2, asDefault: true }]],
    ["a valid own duration", "2.5", false, [{ seconds: 2.5, asDefault: false }]],
    ["too short a duration", "0.09", false, []],
    ["too long a duration", "10.01", true, []],
  ] as const)("saves %s", async (_, typed, asDefault, answers) => {
    await mountPanel("mountDurationDialog(true)");
    const field = page.getByLabel("Image duration for still.png");
    expect(await field.inputValue()).toBe("3");
    await field.fill(typed);
    if (asDefault) await page.getByLabel("Set as default for this batch").check();
    await page.getByRole("button", { name: "Save" }).click();
    expect(await sent()).toEqual(answers);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("with an own duration %s offers “Use default (1.00 s)” %s times", async (custom, count) => {
    await mountPanel(`mountDurationDialog(${custom})`);
    const reset = page.getByRole("button", { name: "Use default (1.00 s)" });
    expect(await reset.count()).toBe(count);
    if (custom) {
      await reset.click();
      expect(await sent()).toEqual(["reset"]);
    }
  });
});
