import { describe, expect, it } from "vitest";
import type { ItemSettings } from "../../model/media-item.ts";
import { parseCssColor } from "./css-color.ts";
import { parseGifEditRequest } from "./gif-commands.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { fakeFillStyle, gifOutput } from "./test-items.ts";

const readColor = (text: string) => parseCssColor(text, fakeFillStyle());
const run = (request: string, settings: Partial<ItemSettings> = {}) =>
  parseGifEditRequest(request, gifOutput(settings), readColor);

describe("GIF framing commands", () => {
  it.each<[string, Partial<ItemSettings>, object | undefined]>([
    [
      "crop to square",
      {},
      { patch: { resizeMode: "both", fit: "cover", width: 270, height: 270 }, summary: "Centered crop · 270 × 270" },
    ],
    [
      "Crop it.",
      {},
      { patch: { resizeMode: "both", fit: "cover", width: 270, height: 270 }, summary: "Centered crop · 270 × 270" },
    ],
    [
      "crop to 16:9",
      {},
      { patch: { resizeMode: "both", fit: "cover", width: 480, height: 270 }, summary: "Centered crop · 480 × 270" },
    ],
    [
      "crop the video to a 4:5 aspect ratio",
      {},
      { patch: { resizeMode: "both", fit: "cover", width: 216, height: 270 }, summary: "Centered crop · 216 × 270" },
    ],
    ["zoom in", {}, { patch: { gifZoom: 1.25 }, summary: "Centered zoom · 125%" }],
    ["zoom in", { gifZoom: 1.25 }, { patch: { gifZoom: 1.5625 }, summary: "Centered zoom · 156%" }],
    ["zoom into the gif a bit", { gifZoom: 3.5 }, { patch: { gifZoom: 4 }, summary: "Centered zoom · 400%" }],
    ["zoom out", {}, { patch: { gifZoom: 1 }, summary: "Centered zoom · 100%" }],
    ["zoom out slightly!", { gifZoom: 2.5 }, { patch: { gifZoom: 2 }, summary: "Centered zoom · 200%" }],
    ["zoom to 250 %", {}, { patch: { gifZoom: 2.5 }, summary: "Centered zoom · 250%" }],
    ["please reset zoom", { gifZoom: 3 }, { patch: { gifZoom: 1 }, summary: "Centered zoom · 100%" }],
    ["unzoom", { gifZoom: 3 }, { patch: { gifZoom: 1 }, summary: "Centered zoom · 100%" }],
    [
      "replace the white background with #f00",
      {},
      {
        patch: { colorEdit: { mode: "replace", source: "#ffffff", replacement: "#ff0000" } },
        summary: "GIF color replacement · white to #f00",
      },
    ],
    [
      "set background to transparent",
      {},
      {
        patch: { outputBackground: { color: "#000000", transparent: true } },
        summary: "GIF canvas background · transparent",
      },
    ],
    [
      "make its background transparent",
      { outputBackground: { color: "#00ff00", transparent: false } },
      {
        patch: { outputBackground: { color: "#00ff00", transparent: true } },
        summary: "GIF canvas background · transparent",
      },
    ],
    [
      "make the background",
      {},
      {
        patch: { outputBackground: { color: "#ffffff", transparent: false } },
        summary: "GIF canvas background · white",
      },
    ],
    [
      "change the canvas background colour to red",
      {},
      { patch: { outputBackground: { color: "#ff0000", transparent: false } }, summary: "GIF canvas background · red" },
    ],
    ["crop to the left", {}, undefined],
    ["zoom in 5%", {}, undefined],
    ["make it brighter", {}, undefined],
  ])("%j on %j", (request, settings, expected) => {
    expect(run(request, settings)).toEqual(expected);
  });

  it.each<[string, Partial<ItemSettings>, string]>([
    ["crop to 0:5", {}, MSG.cropRatio],
    ["crop to 5:0", {}, MSG.cropRatio],
    ["crop to 0:0", {}, MSG.cropRatio],
    ["crop to 1:999", {}, MSG.cropRatio],
    ["zoom to 50%", {}, MSG.zoomRange],
    ["zoom 500%", {}, MSG.zoomRange],
    ["replace white background with transparent", {}, MSG.color],
    ["set the background to nothing", {}, MSG.color],
  ])("%j raises %j", (request, settings, message) => {
    expect(() => run(request, settings)).toThrow(new Error(message));
  });
});

describe("parseCssColor", () => {
  it("keeps opaque colours only, whatever the fill style held before", () => {
    const context = fakeFillStyle();
    expect(parseCssColor("#040506", context)).toBe("#040506");
    expect(parseCssColor("#010203", context)).toBe("#010203");
    expect(parseCssColor("WHITE", context)).toBe("#ffffff");
    for (const text of ["transparent", "no-colour", ""]) expect(() => parseCssColor(text, context)).toThrow(MSG.color);
  });
});
