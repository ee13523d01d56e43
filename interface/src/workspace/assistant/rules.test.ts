import { describe, expect, it } from "vitest";
import type { EditRequest } from "./edit-request.ts";
import { checkMemeCaptions, parseMemeRequest } from "./meme-phrase.ts";
import { describeLocalMatch, parseRequestLocally } from "./rules.ts";

const MEME = "Could you make this an animated GIF meme with the text:";

describe("meme requests", () => {
  it.each<[string, string[] | undefined]>([
    [`${MEME}\nTop\nBottom line (all caps)`, ["Top", "BOTTOM LINE"]],
    [`${MEME}\r\nTop\r\n\r\n  "Quoted"  `, ["Top", "Quoted"]],
    ["turn it into a gif with captions that’s says: “Curly” (ALL CAPS)", ["CURLY"]],
    ["CAN YOU   please convert the clip to gif meme with text : one", ["one"]],
    ["make this gif with the caption that says:\ttabbed\there", ["tabbed\there"]],
    ["make the video a gif with text:a\nb\nc\nd", ["a", "b", "c", "d"]],
    // five lines, a line of 181 characters, a control character, nothing after the colon
    [`${MEME}\na\nb\nc\nd\ne`, undefined],
    [`${MEME} ${"x".repeat(181)}`, undefined],
    [`${MEME} bell\u0007`, undefined],
    [`${MEME}   \n  \n`, undefined],
    // the single space after "could", the required words
    ["could  you make this a gif with text: hi", undefined],
    ["make this a meme with text: hi", undefined],
    ["make this a gif with text hi", undefined],
  ])("%j gives %j", (request, captions) => {
    expect(parseMemeRequest(request)).toEqual(captions);
  });

  it("keeps 180 characters and counts UTF-16 units", () => {
    expect(parseMemeRequest(`${MEME} ${"x".repeat(180)}`)).toEqual(["x".repeat(180)]);
    expect(checkMemeCaptions(["😀".repeat(91)])).toBeUndefined();
    expect(checkMemeCaptions(["  a  ", "b"])).toEqual(["a", "b"]);
    expect(checkMemeCaptions([])).toBeUndefined();
    expect(checkMemeCaptions(["a", " "])).toBeUndefined();
  });

  it("lets a failed meme phrase fall through to the other rules", () => {
    expect(parseRequestLocally(`${MEME}\na\nb\nc\nd\ne`)).toEqual({ kind: "unknown" });
    expect(parseRequestLocally(`${MEME}\nTop\nBottom line (all caps)`)).toEqual({
      kind: "meme",
      captions: ["Top", "BOTTOM LINE"],
    });
  });
});

describe("parseRequestLocally", () => {
  it.each<[string, EditRequest]>([
    ["Enhance lighting!", { kind: "enhance" }],
    ["could you   please brighten my photos?", { kind: "enhance" }],
    ["enhance these images.", { kind: "enhance" }],
    ["lighten", { kind: "enhance" }],
    ["enhance the colors", { kind: "premium" }],
    ["remove the white background.", { kind: "cutout" }],
    ["make transparent solid-color background", { kind: "cutout" }],
    ["erase background!", { kind: "cutout" }],
    ["remove the sky", { kind: "premium" }],
    ["remove the metadata and keep it under 200 KB", { kind: "premium" }],
    ["make it look like a painting", { kind: "premium" }],
    ["turn this into a png", { kind: "premium" }],
    ["change the format to png", { kind: "premium" }],
    ["under 250 KB", { kind: "settings", patch: {}, target: 250_000 }],
    ["max 1.5mb as webp", { kind: "settings", patch: { format: "webp" }, target: 1_500_000 }],
    ["≤2 MB", { kind: "settings", patch: {}, target: 2_000_000 }],
    ["250kb", { kind: "unknown" }],
    ["under 250 kbps", { kind: "unknown" }],
    ["1200px wide jpeg", { kind: "settings", patch: { resizeMode: "width", width: 1200, format: "jpg" } }],
    ["800 pixels wide", { kind: "settings", patch: { resizeMode: "width", width: 800 } }],
    ["1200 px wide at original size", { kind: "unknown" }],
    ["avif without resizing", { kind: "settings", patch: { resizeMode: "original", format: "avif" } }],
    ["convert to png", { kind: "settings", patch: { format: "png" } }],
    ["convert to pngs", { kind: "unknown" }],
    ["what is this?", { kind: "unknown" }],
    ["", { kind: "unknown" }],
  ])("%j gives %j", (request, expected) => {
    expect(parseRequestLocally(request)).toEqual(expected);
  });
});

describe("describeLocalMatch", () => {
  const intro = "Built-in rules parsed the prompt on this device. ";
  it.each<[EditRequest, string]>([
    [
      { kind: "settings", patch: { resizeMode: "width", width: 1200, format: "jpg" }, target: 250_000 },
      "Matched settings: under 250,000 bytes per image, resize to 1200 px wide, export as JPG. 0 API tokens.",
    ],
    [
      { kind: "settings", patch: { resizeMode: "original", format: "webp" } },
      "Matched settings: keep original dimensions, export as WEBP. 0 API tokens.",
    ],
    [{ kind: "meme", captions: ["a"] }, "Matched an animated GIF with editable text layers. 0 API tokens."],
    [{ kind: "enhance" }, "Matched a local lighting adjustment. 0 API tokens."],
    [{ kind: "cutout" }, "Matched local background removal. 0 API tokens."],
    [{ kind: "premium" }, "Matched a generative edit. The prompt and image stay here until you confirm the upload."],
    [{ kind: "unknown" }, "No supported rule matched. 0 API tokens."],
  ])("%j", (request, rest) => {
    expect(describeLocalMatch(request)).toBe(intro + rest);
  });
});
