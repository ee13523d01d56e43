// The track headers (`tkhd`) of a movie: each track's id, alternate group and enabled flag, and
// the code of its first sample entry.
import { firstChild, fourCC, iterateBoxes, readBytes, type Box } from "./boxes.ts";

export interface TrackHeaderEntry {
  /** The track's `trak` box. */
  atom: Box;
  /** Its alternate group; 0 means none. */
  group: number;
  /** File offset of the last flags byte of its `tkhd`; bit 0 marks the track as enabled. */
  flagsByte: number;
  flags: number;
  /** The four-character code of its first sample entry ("mp4a", "apac", …), when it has one. */
  sampleEntry?: string;
}

/** Where version 0 and version 1 track headers keep the track id and the alternate group. */
const LAYOUT = {
  0: { length: 36, id: 12, group: 34 },
  1: { length: 48, id: 20, group: 46 },
} as const;

async function readTrackHeader(file: Blob, trak: Box): Promise<(TrackHeaderEntry & { id: number }) | undefined> {
  const tkhd = await firstChild(file, trak, "tkhd");
  if (!tkhd) return undefined;
  const content = await readBytes(file, tkhd.content, Math.min(tkhd.content + 48, tkhd.end));
  if (content.byteLength === 0) return undefined;
  const version = content.getUint8(0);
  if (version !== 0 && version !== 1) return undefined;
  const layout = LAYOUT[version];
  if (content.byteLength < layout.length) return undefined;
  return {
    id: content.getUint32(layout.id),
    atom: trak,
    group: content.getUint16(layout.group),
    flagsByte: tkhd.content + 3,
    flags: content.getUint8(3),
  };
}

/** trak › mdia › minf › stbl › stsd: the type of the first sample entry. */
async function sampleEntryOf(file: Blob, trak: Box): Promise<string | undefined> {
  let box: Box | undefined = trak;
  for (const type of ["mdia", "minf", "stbl", "stsd"]) {
    box = await firstChild(file, box, type);
    if (!box) return undefined;
  }
  // Version and flags (4 bytes), entry count (4), then the first entry's size and type.
  const head = await readBytes(file, box.content, Math.min(box.content + 16, box.end));
  return head.byteLength === 16 && head.getUint32(4) > 0 ? fourCC(head, 12) : undefined;
}

/**
 * The track headers of every top-level `moov`, by track id: all tracks, or only those of `ids`.
 * A track id found twice makes the answer empty.
 */
export async function scanTrackHeaders(file: Blob, ids?: ReadonlySet<number>): Promise<Map<number, TrackHeaderEntry>> {
  const found = new Map<number, TrackHeaderEntry>();
  for await (const moov of iterateBoxes(file)) {
    if (moov.type !== "moov") continue;
    for await (const trak of iterateBoxes(file, { start: moov.content, end: moov.end })) {
      if (trak.type !== "trak") continue;
      const header = await readTrackHeader(file, trak);
      if (!header || (ids && !ids.has(header.id))) continue;
      if (found.has(header.id)) return new Map();
      const { id, ...entry } = header;
      const sampleEntry = await sampleEntryOf(file, trak);
      found.set(id, sampleEntry === undefined ? entry : { ...entry, sampleEntry });
    }
  }
  return found;
}
