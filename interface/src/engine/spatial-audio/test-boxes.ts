// Small ISO base media files built as bytes for the tests: boxes, track headers of both
// versions and sample descriptions, nothing else a reader would need.

const ascii = (text: string) => new TextEncoder().encode(text);

function concat(parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

export function box(type: string, ...content: Uint8Array[]): Uint8Array {
  const body = concat(content);
  const out = concat([new Uint8Array(4), ascii(type), body]);
  new DataView(out.buffer).setUint32(0, out.length);
  return out;
}

/** A box with a 64-bit size; `declared` overrides the size written. */
export function largeBox(type: string, content: Uint8Array, declared?: number): Uint8Array {
  const out = concat([new Uint8Array(4), ascii(type), new Uint8Array(8), content]);
  const view = new DataView(out.buffer);
  view.setUint32(0, 1);
  view.setBigUint64(8, BigInt(declared ?? out.length));
  return out;
}

export interface TrackSpec {
  id: number;
  group: number;
  enabled: boolean;
  entry: string;
  version?: 0 | 1;
}

export function tkhd({ id, group, enabled, version = 0 }: Omit<TrackSpec, "entry">): Uint8Array {
  const content = new Uint8Array(version === 0 ? 84 : 96);
  const view = new DataView(content.buffer);
  view.setUint8(0, version);
  view.setUint8(3, enabled ? 0b111 : 0b110);
  view.setUint32(version === 0 ? 12 : 20, id);
  view.setUint16(version === 0 ? 34 : 46, group);
  content.fill(0xab, version === 0 ? 36 : 48); // the rest of the header: volume, matrix, size
  return box("tkhd", content);
}

function stsd(entry: string): Uint8Array {
  const head = new Uint8Array(8);
  new DataView(head.buffer).setUint32(4, 1);
  return box("stsd", head, box(entry, new Uint8Array(28)));
}

export function trak(spec: TrackSpec): Uint8Array {
  return box(
    "trak",
    tkhd(spec),
    box("mdia", box("mdhd", new Uint8Array(24)), box("minf", box("stbl", stsd(spec.entry)))),
  );
}

/** ftyp, a moov holding the tracks, and some media data. */
export function movie(tracks: TrackSpec[]): Uint8Array {
  return concat([
    box("ftyp", ascii("qt  "), new Uint8Array(4)),
    box("moov", box("mvhd", new Uint8Array(100)), ...tracks.map(trak)),
    box("mdat", new Uint8Array(64).fill(7)),
  ]);
}

/** A recording as phones make it: video, then the enabled spatial track and the stereo one in group 1. */
export const RECORDING: TrackSpec[] = [
  { id: 1, group: 0, enabled: true, entry: "avc1" },
  { id: 2, group: 1, enabled: true, entry: "apac" },
  { id: 3, group: 1, enabled: false, entry: "mp4a" },
];

export { concat };
