// The layers editor in headless Chromium: adding, refusing, timing, ordering and placing layers,
// and what it offers for each kind of item.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openPage } from "../../../test/browser";

async function panel(options: object = {}): Promise<Page> {
  const page = await openPage();
  await page.evaluate(
    `import("/src/workspace/test-hosts/layers-panel.svelte.ts").then((m) => m.mountLayersPanel(${JSON.stringify(options)}))`,
  );
  await page.waitForSelector(".layers-panel");
  return page;
}

const logged = <T>(page: Page, path: string) =>
  page.evaluate(`(${path.replace(/^/, "window.layersLog.")})`) as Promise<T>;
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const addButtons = (page: Page) =>
  page
    .locator(".add-layers button")
    .evaluateAll((all) =>
      all.map((b) => `${b.textContent!.trim()}${(b as HTMLButtonElement).disabled ? " (disabled)" : ""}`),
    );

describe("the layers editor", () => {
  it.each([
    [
      "a video to MP4",
      { mediaKind: "video" },
      ["Add text layer", "Add image layer", "Add audio layer", "Add subtitle layer"],
    ],
    ["an image", { mediaKind: "image", audio: false }, ["Add text layer", "Add image layer"]],
    ["a sound output", { mediaKind: "video", visual: false }, ["Add audio layer"]],
    [
      "twelve layers",
      { textLayers: 12 },
      [
        "Add text layer (disabled)",
        "Add image layer (disabled)",
        "Add audio layer (disabled)",
        "Add subtitle layer (disabled)",
      ],
    ],
  ])("offers for %s: %j", async (_, options, expected) => {
    const page = await panel(options);
    expect(await addButtons(page)).toEqual(expected);
  });

  it("adds a text layer open for editing, titled by its text", async () => {
    const page = await panel();
    expect(await page.locator(".layers-heading h2").innerText()).toBe("Layers");
    await button(page, "Add text layer").click();
    const settings = page.getByRole("group", { name: "Settings for Your text" });
    await settings.waitFor();
    expect(await settings.evaluate((group) => group === document.activeElement)).toBe(true);
    expect(await page.getByRole("button", { name: "Layers" }).getAttribute("aria-expanded")).toBe("true");
    const text = page.getByRole("textbox", { name: "Text", exact: true });
    await text.fill("   ");
    expect(await page.getByRole("group", { name: "Settings for Text overlay" }).count()).toBe(1);
    await text.fill("  Big \n  news ");
    expect(await logged<string>(page, "layers[0].text")).toBe("  Big \n  news ");
    expect(await page.getByRole("checkbox", { name: "Enable Big news" }).isChecked()).toBe(true);
    expect(await page.locator(".layers-panel").innerText()).toContain(
      "Later layers appear on top. Times follow the original source.",
    );
  });

  it("refuses a file over 16,000,000 bytes, clears the input, then takes a subtitle file", async () => {
    const page = await panel();
    const input = page.locator("input.layer-file");
    await button(page, "Add image layer").click();
    expect(await input.getAttribute("accept")).toBe("image/png,image/jpeg,image/webp");
    await input.setInputFiles({ name: "huge.png", mimeType: "image/png", buffer: Buffer.alloc(16_000_001) });
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").innerText()).toBe("Error: Layer files must be smaller than 16 MB.");
    expect(await input.evaluate((i) => (i as HTMLInputElement).value)).toBe("");
    expect(await logged<number>(page, "changes")).toBe(0);

    await button(page, "Add subtitle layer").click();
    expect(await input.getAttribute("accept")).toBe(".srt,.vtt");
    const srt = "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n";
    await input.setInputFiles({ name: "talk.srt", mimeType: "text/plain", buffer: Buffer.from(srt) });
    await page.getByRole("group", { name: "Settings for talk.srt" }).waitFor();
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.locator(".layer-settings").innerText()).toContain(
      "2 plain-text cues · permanently burned into output",
    );

    await button(page, "Add subtitle layer").click();
    await input.setInputFiles({
      name: "bad.vtt",
      mimeType: "text/vtt",
      buffer: Buffer.from("WEBVTT\n\nSTYLE\n::cue {}\n"),
    });
    await page.getByRole("alert").waitFor();
    expect(await page.getByRole("alert").innerText()).toMatch(/^Error: /);
  });

  it("puts typed times on the grid inside the layer's span and seeks there", async () => {
    const page = await panel({ textLayers: 1, duration: 10 });
    await page.locator(".layer-summary button").click();
    const start = page.getByRole("spinbutton", { name: "Start (s)" });
    const end = page.getByRole("spinbutton", { name: "End (s)" });
    await start.fill("2.345");
    await start.dispatchEvent("change");
    expect(await start.inputValue()).toBe("2.35");
    await end.fill("1");
    await end.dispatchEvent("change");
    expect(await end.inputValue()).toBe("2.36");
    await end.fill("99");
    await end.dispatchEvent("change");
    expect(await end.inputValue()).toBe("10.00");
    expect(await logged<number[]>(page, "seeks")).toEqual([2.35, 2.36, 10]);
    expect(await page.locator(".layer-settings").innerText()).toContain("From 2.35s to end");
  });

  it("orders, places and removes layers", async () => {
    const page = await panel({ textLayers: 2 });
    const ids = () => logged<string[]>(page, "layers.map((l) => l.id)");
    await page.locator(".layer-summary button").first().click();
    expect(await button(page, "Move Your text up").first().isDisabled()).toBe(true);
    expect(await button(page, "Move Your text down").last().isDisabled()).toBe(true);
    await button(page, "Move Your text down").first().click();
    const [a, b] = await ids();
    await button(page, "Move Your text up").last().click();
    expect(await ids()).toEqual([b, a]);

    const settings = page.locator(".layer-settings");
    await page.getByRole("button", { name: "Position top left" }).click();
    expect(await page.getByRole("button", { name: "Position top left" }).getAttribute("aria-pressed")).toBe("true");
    expect(await settings.innerText()).toContain("top-left, 5% padding");
    await settings.getByLabel("Position mode").selectOption("manual");
    expect(await logged<unknown>(page, "layers.find((l) => l.id === window.layersLog.layers[0].id).anchor")).toBe(
      undefined,
    );
    expect(await settings.innerText()).toContain("Manual · 50%, 90%");
    await settings.getByLabel("Horizontal (%)").fill("30");
    expect(await settings.innerText()).toContain("Manual · 30%, 90%");

    await button(page, "Remove Your text").first().click();
    await button(page, "Remove Your text").first().click();
    expect(await ids()).toEqual([]);
    expect(await page.locator(".layers-heading h2 button").count()).toBe(0);
  });
});
