// Colour texts read by the web engine's own CSS colour parser, through a 2D canvas's fill style.
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";

/** The part of a 2D canvas context the colour reader uses. */
export interface FillStyleHolder {
  fillStyle: string | CanvasGradient | CanvasPattern;
}

let scratch: FillStyleHolder | undefined;

function scratchContext(): FillStyleHolder {
  scratch ??= document.createElement("canvas").getContext("2d") ?? undefined;
  if (!scratch) throw new Error(MSG.color);
  return scratch;
}

// A text the parser rejects leaves the fill style as it was, so the text is read after two
// different sentinels: only a real colour can replace both.
function readBack(context: FillStyleHolder, sentinel: string, text: string): string | undefined {
  context.fillStyle = sentinel;
  context.fillStyle = text;
  const read = String(context.fillStyle);
  return read === sentinel ? undefined : read;
}

/** An opaque colour as "#rrggbb" in lower case; raises an error for anything else. */
export function parseCssColor(text: string, context: FillStyleHolder = scratchContext()): string {
  const read = readBack(context, "#010203", text) ?? readBack(context, "#040506", text);
  if (read === undefined || !/^#[0-9a-f]{6}$/.test(read)) throw new Error(MSG.color);
  return read;
}
