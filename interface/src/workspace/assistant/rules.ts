// The fixed rules that turn a typed request into one `EditRequest` on this device, in the order
// they are tried, and the processing-log line of a match. Every pattern is read against the
// whole normalised request; none has two open-ended runs that could match the same characters,
// so no request makes them backtrack without end.
import type { EditRequest, SettingsRequestPatch } from "./edit-request.ts";
import { parseMemeRequest } from "./meme-phrase.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { normaliseRequest } from "./normalise.ts";

const IMAGES = "(?:images?|photos?)";
const LIGHTING = new RegExp(
  `^(?:enhance (?:the )?lighting|enhance (?:this|these|the|my) ${IMAGES}|(?:brighten|lighten)(?: (?:this|the|my) ${IMAGES})?)[.!]?$`,
);
const CUTOUT =
  /^(?:remove|erase|make transparent)(?: (?:the|this|my))?(?: (?:solid|solid color|solid-color|plain|white|black))? background[.!]?$/;

const GENERATIVE_WORD =
  /\b(?:replace|generate|add|reimagine|restore|colorize|retouch|sharpen|blur|swap|upscale|extend|stylize|remove|erase|enhance|brighten|lighten)\b|\bchange (?:the|this|my)\b/;
// "make … look" and "turn … into" on one line; `.` stops at line ends.
const MAKE_LOOK = /\bmake .* look\b/;
const TURN_INTO = /\bturn .* into\b/;

const SIZE_TARGET = /(?:under|below|less than|up to|at most|max|maximum|≤)\s*(\d+(?:\.\d+)?)\s*(mb|kb)\b/;
const WIDTH = /\b(\d+)\s*(?:px|pixels?)\s*wide\b/;
const FORMAT = /\b(jpeg|jpg|png|webp|avif)\b/;
const ORIGINAL = /\b(?:original dimensions|same dimensions|original size|without resizing)\b/;

const UNIT_BYTES = { mb: 1_000_000, kb: 1_000 } as const;

function isGenerative(text: string): boolean {
  return GENERATIVE_WORD.test(text) || MAKE_LOOK.test(text) || TURN_INTO.test(text);
}

function settingsRequest(text: string): EditRequest {
  const size = SIZE_TARGET.exec(text);
  const width = WIDTH.exec(text);
  const format = FORMAT.exec(text);
  const original = ORIGINAL.test(text);
  if ((!size && !width && !format && !original) || (width && original)) return { kind: "unknown" };
  const patch: SettingsRequestPatch = {};
  if (width) {
    patch.resizeMode = "width";
    patch.width = Number(width[1]);
  } else if (original) {
    patch.resizeMode = "original";
  }
  if (format) patch.format = format[1] === "jpeg" ? "jpg" : (format[1] as SettingsRequestPatch["format"]);
  if (!size) return { kind: "settings", patch };
  return { kind: "settings", patch, target: Number(size[1]) * UNIT_BYTES[size[2] as keyof typeof UNIT_BYTES] };
}

/** The one `EditRequest` a typed request stands for; never fails. */
export function parseRequestLocally(request: string): EditRequest {
  const captions = parseMemeRequest(request);
  if (captions) return { kind: "meme", captions };
  const text = normaliseRequest(request);
  if (LIGHTING.test(text)) return { kind: "enhance" };
  if (CUTOUT.test(text)) return { kind: "cutout" };
  if (isGenerative(text)) return { kind: "premium" };
  return settingsRequest(text);
}

function settingsParts(request: Extract<EditRequest, { kind: "settings" }>): string[] {
  const { patch, target } = request;
  const parts: string[] = [];
  if (target !== undefined) parts.push(MSG.underBytes(target.toLocaleString()));
  if (patch.resizeMode === "original") parts.push(MSG.keepOriginal);
  if (patch.resizeMode === "width" && patch.width !== undefined) parts.push(MSG.resizeWidth(patch.width));
  if (patch.format !== undefined) parts.push(MSG.exportAs(patch.format));
  return parts;
}

function matchText(request: EditRequest): string {
  switch (request.kind) {
    case "settings":
      return `${MSG.matchedSettings}${settingsParts(request).join(", ")}. ${MSG.noTokens}`;
    case "meme":
      return `${MSG.matchedMeme} ${MSG.noTokens}`;
    case "enhance":
      return `${MSG.matchedEnhance} ${MSG.noTokens}`;
    case "cutout":
      return `${MSG.matchedCutout} ${MSG.noTokens}`;
    case "premium":
      return MSG.matchedPremium;
    default:
      return `${MSG.matchedNothing} ${MSG.noTokens}`;
  }
}

/** The processing-log line of a local match. */
export function describeLocalMatch(request: EditRequest): string {
  return `${MSG.localMatch} ${matchText(request)}`;
}
