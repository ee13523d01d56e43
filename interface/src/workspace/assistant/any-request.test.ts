// Any typed text, however odd or long, gets an answer of the rules and quickly: random requests
// built from the rules' own words, and long worst cases shaped after each pattern.
import { describe, expect, it } from "vitest";
import { expectOnly, generator, RANDOM_INPUTS, type Random } from "../../../test/random-bytes.ts";
import { parseCssColor } from "./css-color.ts";
import { parseGifEditRequest } from "./gif-commands.ts";
import { memeCaptionPatch } from "./meme-patch.ts";
import { ASSISTANT_ERRORS } from "./messages.ts";
import { describeLocalMatch, parseRequestLocally } from "./rules.ts";
import { fakeFillStyle, gifOutput } from "./test-items.ts";

const WORDS = [
  "can you",
  "could you",
  "please",
  "make",
  "turn",
  "convert",
  "this",
  "it",
  "the video",
  "the gif",
  "into",
  "an",
  "animated",
  "gif",
  "meme",
  "with",
  "the",
  "text",
  "captions",
  "that’s says",
  ":",
  "(all caps)",
  '"',
  "“",
  "”",
  "enhance",
  "lighting",
  "brighten",
  "my",
  "photos",
  "remove",
  "solid-color",
  "background",
  "look",
  "change",
  "under",
  "less than",
  "≤",
  "1.5",
  "250",
  "mb",
  "kb",
  "kbps",
  "px",
  "pixels",
  "wide",
  "jpeg",
  "avif",
  "original size",
  "without resizing",
  "crop",
  "to",
  "square",
  "16:9",
  "0:5",
  "aspect ratio",
  "zoom",
  "in",
  "out",
  "a bit",
  "150%",
  "unzoom",
  "reset zoom",
  "replace",
  "white",
  "#0055ff",
  "#12",
  "transparent",
  "set",
  "colour",
];
const ODD = [
  " ",
  "  ",
  "\t",
  "\n",
  "\r\n",
  "\r",
  "\u0000",
  "\u0007",
  "\u00a0",
  "\u2028",
  "\ud83d",
  "\ude00",
  "?",
  ".",
  "!",
  "%",
  "#",
  "9",
  "İ",
];

// Requests each rule accepts, to be damaged a little.
const SEEDS = [
  "Could you make this an animated GIF meme with the text:\nTop\nBottom line (all caps)",
  "turn the clip into a gif with captions that says: “one”\r\ntwo",
  "Enhance lighting!",
  "brighten my photos",
  "remove the white background.",
  "make it look old",
  "max 1.5mb as webp",
  "1200px wide jpeg",
  "keep the original size",
  "crop to 16:9",
  "zoom in on it a bit",
  "zoom to 150%",
  "replace the white background with #0055ff",
  "set the background colour to transparent",
];

function damaged(random: Random): string {
  let text = SEEDS[random.below(SEEDS.length)];
  for (let edits = random.below(4); edits > 0; edits--) {
    const at = random.below(text.length + 1);
    const piece = random.below(2) ? ODD[random.below(ODD.length)] : WORDS[random.below(WORDS.length)];
    text = text.slice(0, at) + (random.below(3) ? piece : "") + text.slice(at + random.below(3));
  }
  return text;
}

function randomRequest(random: Random): string {
  if (random.below(2)) return damaged(random);
  const parts: string[] = [];
  const count = random.below(24);
  for (let i = 0; i < count; i++) {
    const pool = random.below(4) === 0 ? ODD : WORDS;
    const word = pool[random.below(pool.length)];
    parts.push(random.below(3) === 0 ? word.toUpperCase() : word);
    if (random.below(4) !== 0) parts.push(" ");
  }
  return parts.join("");
}

const readColor = (text: string) => parseCssColor(text, fakeFillStyle());
const KINDS = ["meme", "enhance", "cutout", "premium", "settings", "unknown"];

function answer(request: string) {
  const local = parseRequestLocally(request);
  expect(KINDS).toContain(local.kind);
  expect(describeLocalMatch(local)).toMatch(/^Built-in rules parsed the prompt on this device\. \S/);
  if (local.kind === "meme") expectOnly(ASSISTANT_ERRORS, () => memeCaptionPatch(gifOutput(), local.captions), request);
  expectOnly(
    ASSISTANT_ERRORS,
    () => {
      const result = parseGifEditRequest(request, gifOutput(), readColor);
      if (result) expect(typeof result.summary).toBe("string");
    },
    request,
  );
}

// Each pattern's opening words, whole or nearly, followed by long runs that could make a
// careless pattern try every split of the run.
const OPENINGS = [
  "could you please make this video into an animated gif meme with the captions that's says",
  "make it gif with text:",
  "enhance the",
  "brighten my",
  "remove the solid color",
  "make transparent",
  "make ",
  "turn ",
  "change the",
  "under ",
  "less than 1",
  "max 1.5",
  "≤",
  "1200",
  "1200 px",
  "1200px wide",
  "jpeg",
  "original",
  "crop the gif to a ",
  "crop to 16:",
  "zoom in on the gif ",
  "zoom to 15",
  "replace the ",
  "replace white background with ",
  "set the canvas background colour to ",
  "can you ",
];
const RUNS = [" ", "\t", "\n", "1", "1.", "a", "make ", "under 1 ", "1 px ", "x\n", ":", "%", "#a", " look"];

function worstCases(): string[] {
  const cases: string[] = [];
  for (const opening of OPENINGS) {
    cases.push(opening.repeat(Math.ceil(1_000 / opening.length)).slice(0, 1_000));
    for (const run of RUNS) cases.push((opening + run.repeat(1_000)).slice(0, 999) + "!");
  }
  return cases;
}

describe("any request", () => {
  it("gets one request or one of the rules' sentences", () => {
    const random = generator(20);
    for (let i = 0; i < RANDOM_INPUTS; i++) answer(randomRequest(random));
  });

  it("is answered in under 10 ms even at 1,000 characters shaped against each pattern", () => {
    for (const request of worstCases()) {
      // the best of three runs, so that a pause of the test machine is not taken for backtracking
      let best = Infinity;
      for (let run = 0; run < 3; run++) {
        const started = performance.now();
        answer(request);
        best = Math.min(best, performance.now() - started);
      }
      expect(best, JSON.stringify(request.slice(0, 60))).toBeLessThan(10);
    }
  });
});
