// The section the audio preview encodes (at most five seconds around the position) and the
// size estimate its measured bytes give for the whole selection.
import type { SizeEstimate } from "../../model/records";

export const AUDIO_PREVIEW_QUIET_MS = 450;
export const SECTION_SECONDS = 5;

export interface AudioSection {
  /** The position the players go to. */
  position: number;
  start: number;
  end: number;
  /** The selection's length. */
  length: number;
}

export function audioSection(start: number, end: number, cursor: number | undefined): AudioSection {
  const position = Math.min(Math.max(cursor ?? start, start), end - 0.02);
  const length = end - start;
  const from = length <= SECTION_SECONDS ? start : Math.max(start, Math.min(position, end - SECTION_SECONDS));
  return { position, start: from, end: Math.min(end, from + SECTION_SECONDS), length };
}

/** The estimate of the whole selection from an encoded section's bytes. */
export function sectionEstimate(bytes: number, length: number): SizeEstimate {
  if (length <= SECTION_SECONDS) return { low: bytes, high: bytes, method: "Encoded audio · exact" };
  const scaled = (bytes * length) / SECTION_SECONDS;
  return { low: scaled, high: scaled, method: "Measured five-second audio section · approximate" };
}
