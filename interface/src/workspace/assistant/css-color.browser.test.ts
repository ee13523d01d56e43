import type { Page } from "playwright-core";
import { beforeAll, expect, it } from "vitest";
import { openEnginePage, type EngineWindow } from "../../engine/testing/engine-page.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";

let page: Page;
beforeAll(async () => {
  page = await openEnginePage();
});

it("reads colours with the engine's CSS parser and keeps opaque ones only", async () => {
  const texts = [
    "white",
    "#0055FF",
    "#f00",
    "RebeccaPurple",
    "#010203",
    "#040506",
    "transparent",
    "rgba(0, 0, 0, 0.5)",
    "#12",
    "nope",
    "",
  ];
  const read = await page.evaluate(async (texts) => {
    const { parseCssColor } = await (window as unknown as EngineWindow).load("/src/workspace/assistant/css-color.ts");
    return texts.map((text: string) => {
      try {
        return parseCssColor(text);
      } catch (error) {
        return (error as Error).message;
      }
    });
  }, texts);
  expect(read).toEqual(["#ffffff", "#0055ff", "#ff0000", "#663399", "#010203", "#040506", ...Array(5).fill(MSG.color)]);
});
