// SRT and WebVTT files read as plain cues: no styles, regions, cue settings or tags.
import type { SubtitleCue } from "../../model/layer";
import { invalidTimestamp, LAYER_MESSAGES as M } from "./messages";
import { LAYER_LIMITS } from "./meta";

const TIMING = /^(\S+)\s+-->\s+(\S+)\s*$/;
const TIMESTAMP = /^(?:(\d{2,}):)?(\d{2}):(\d{2})[.,](\d{3})$/;
const NOTE = /^NOTE(\s|$)/;

function timestamp(text: string): number {
  const parts = TIMESTAMP.exec(text);
  if (!parts) throw new Error(invalidTimestamp(text));
  const [, hours, minutes, seconds, millis] = parts;
  if (Number(minutes) > 59 || Number(seconds) > 59) throw new Error(invalidTimestamp(text));
  return Number(hours ?? 0) * 3600 + Number(minutes) * 60 + Number(seconds) + Number(millis) / 1000;
}

function isPlain(text: string): boolean {
  const open = text.indexOf("<");
  return !(open >= 0 && text.indexOf(">", open + 1) > 0) && !text.includes("{\\");
}

export function parseSubtitles(fileText: string): SubtitleCue[] {
  if (fileText.length > LAYER_LIMITS.maxSubtitleChars) throw new Error(M.subtitleBytes);
  let text = fileText
    .replace(/^\uFEFF/, "")
    .replace(/\r\n?/g, "\n")
    .trim();
  if (text.startsWith("WEBVTT")) {
    const lineEnd = text.indexOf("\n");
    text = (lineEnd < 0 ? "" : text.slice(lineEnd + 1)).trim();
  }
  const cues: SubtitleCue[] = [];
  for (const block of text.split(/\n\s*\n/)) {
    if (block.trim() === "" || NOTE.test(block)) continue;
    const lines = block.split("\n");
    const at = lines.findIndex((line) => line.includes("-->"));
    if (at < 0 || at > 1) throw new Error(M.subtitleBlocks);
    const timing = TIMING.exec(lines[at]);
    if (!timing) throw new Error(M.subtitleSettings);
    const start = timestamp(timing[1]);
    const end = timestamp(timing[2]);
    const cueText = lines.slice(at + 1).join("\n");
    if (end <= start || cueText === "" || !isPlain(cueText)) throw new Error(M.subtitlePlain);
    cues.push({ start, end, text: cueText });
    if (cues.length > LAYER_LIMITS.maxCues) throw new Error(M.subtitleCount);
  }
  if (cues.length === 0) throw new Error(M.subtitleCount);
  return cues;
}
