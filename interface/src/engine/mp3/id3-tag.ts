// The ID3v2.4 tag in front of an MP3 output: the source's title, artist, album and the rest of
// the tags that the toolkit reads, and its pictures, so that an MP3 keeps them as the M4A and
// Ogg outputs of the toolkit's conversions do. Texts are UTF-8.
import type { MetadataTags } from "mediabunny";

const UTF8 = 0x03;
const PICTURE_TYPES = { unknown: 0x00, coverFront: 0x03, coverBack: 0x04 } as const;

const encoder = new TextEncoder();
const utf8 = (text: string) => encoder.encode(text);
const latin1 = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);

function synchsafe(size: number): number[] {
  return [(size >> 21) & 0x7f, (size >> 14) & 0x7f, (size >> 7) & 0x7f, size & 0x7f];
}

function joined(parts: Array<Uint8Array | number[]>): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function frame(id: string, body: Uint8Array): Uint8Array<ArrayBuffer> {
  return joined([latin1(id), synchsafe(body.length), [0, 0], body]);
}

const textFrame = (id: string, text: string) => frame(id, joined([[UTF8], utf8(text)]));

/** A comment or lyrics frame: no language given, no short description. */
const languageFrame = (id: string, text: string) => frame(id, joined([[UTF8], latin1("XXX"), [0], utf8(text)]));

const counted = (n: number, total?: number) => (total === undefined ? String(n) : `${n}/${total}`);

/** The ID3v2.4 tag for `tags`, or no bytes when there is nothing to keep. */
export function id3v2Tag(tags: MetadataTags): Uint8Array<ArrayBuffer> {
  const frames: Uint8Array[] = [];
  const text = (id: string, value: string | undefined) => {
    if (value) frames.push(textFrame(id, value));
  };
  text("TIT2", tags.title);
  text("TIT3", tags.description);
  text("TPE1", tags.artist);
  text("TALB", tags.album);
  text("TPE2", tags.albumArtist);
  if (tags.trackNumber !== undefined) text("TRCK", counted(tags.trackNumber, tags.tracksTotal));
  if (tags.discNumber !== undefined) text("TPOS", counted(tags.discNumber, tags.discsTotal));
  text("TCON", tags.genre);
  if (tags.date && !Number.isNaN(tags.date.getTime())) text("TDRC", tags.date.toISOString().slice(0, 10));
  if (tags.beatsPerMinute !== undefined) text("TBPM", String(tags.beatsPerMinute));
  if (tags.comment) frames.push(languageFrame("COMM", tags.comment));
  if (tags.lyrics) frames.push(languageFrame("USLT", tags.lyrics));
  for (const image of tags.images ?? []) {
    const type = PICTURE_TYPES[image.kind] ?? PICTURE_TYPES.unknown;
    const description = utf8(image.description ?? "");
    frames.push(frame("APIC", joined([[UTF8], latin1(image.mimeType), [0, type], description, [0], image.data])));
  }
  if (frames.length === 0) return new Uint8Array(0);
  const body = joined(frames);
  return joined([latin1("ID3"), [0x04, 0x00, 0x00], synchsafe(body.length), body]);
}
