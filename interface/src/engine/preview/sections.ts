// Which part of the selection a preview encodes: short selections whole, longer ones a short
// section that begins at the preview position unless that lies too near the selection's end.
import { gifLimits } from "../gif/index.ts";
import { PREVIEW_MESSAGES as MSG } from "./messages.ts";

export interface Section {
  start: number;
  end: number;
}

/**
 * The selection itself when it lasts at most `wholeUpTo` seconds; else `length` seconds from the
 * position, moved back so that it starts no later than `tail` seconds before the selection's end.
 */
function sectionAt(selection: Section, position: number, wholeUpTo: number, length: number, tail: number): Section {
  if (selection.end - selection.start <= wholeUpTo) return { ...selection };
  const start = Math.max(selection.start, Math.min(position, selection.end - tail));
  return { start, end: Math.min(selection.end, start + length) };
}

/** Audio: up to 5 s, at least 2 s unless the selection is shorter. */
export function audioSection(selection: Section, position: number): Section {
  return sectionAt(selection, position, 5, 5, 2);
}

/** Video: the whole selection up to 4 s, else 2 s. */
export function videoSection(selection: Section, position: number): Section {
  const section = sectionAt(selection, position, 4, 2, 2);
  if (section.end - section.start < 0.01) throw new Error(MSG.positionPastEnd);
  return section;
}

/** GIF: the selection must fit the GIF limits; the whole of it up to 4 s, else 1 s. */
export function gifSection(selection: Section, position: number, fps: number): Section {
  const length = selection.end - selection.start;
  if (length > gifLimits.seconds + 1e-8 || Math.ceil(length * fps) > gifLimits.frames) throw new Error(MSG.gifLimits);
  return sectionAt(selection, position, 4, 1, 1);
}
