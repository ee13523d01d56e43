// mediabunny 1.66 writes a WAVE file's INFO list in ISO 8859-1 and leaves out every text beyond
// it, so a Japanese title was lost. FFmpeg reads (and writes) INFO texts as UTF-8, so WAV
// conversions write the list themselves, in UTF-8, in front of the sound data.
import type { MetadataTags } from "mediabunny";

const encoder = new TextEncoder();
const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

function chunk(id: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(8 + body.length + (body.length & 1));
  out.set(ascii(id));
  new DataView(out.buffer).setUint32(4, body.length, true);
  out.set(body, 8);
  return out;
}

/** The INFO texts of the tags, by their INFO names. */
function infoTexts(tags: MetadataTags): Array<[string, string]> {
  const texts: Array<[string, string | undefined]> = [
    ["INAM", tags.title],
    ["IART", tags.artist],
    ["IPRD", tags.album],
    ["ITRK", tags.trackNumber === undefined ? undefined : String(tags.trackNumber)],
    ["IGNR", tags.genre],
    ["ICRD", tags.date && !Number.isNaN(tags.date.getTime()) ? tags.date.toISOString().slice(0, 10) : undefined],
    ["ICMT", tags.comment],
  ];
  return texts.filter((entry): entry is [string, string] => Boolean(entry[1]));
}

/** The LIST chunk of INFO texts for the tags, each UTF-8 and ended by a zero byte; no bytes when there are none. */
export function infoList(tags: MetadataTags): Uint8Array {
  const entries = infoTexts(tags).map(([id, text]) => {
    const bytes = encoder.encode(text);
    const body = new Uint8Array(bytes.length + 1);
    body.set(bytes);
    return chunk(id, body);
  });
  if (entries.length === 0) return new Uint8Array(0);
  const body = new Uint8Array(4 + entries.reduce((sum, entry) => sum + entry.length, 0));
  body.set(ascii("INFO"));
  let at = 4;
  for (const entry of entries) {
    body.set(entry, at);
    at += entry.length;
  }
  return chunk("LIST", body);
}

/** The WAVE file with `list` before its data chunk and the RIFF size grown to match. */
export function withInfoList(wav: Uint8Array, list: Uint8Array): Uint8Array {
  if (list.length === 0) return wav;
  const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  let at = 12;
  while (at + 8 <= wav.length && String.fromCharCode(...wav.subarray(at, at + 4)) !== "data") {
    const size = view.getUint32(at + 4, true);
    at += 8 + size + (size & 1);
  }
  const out = new Uint8Array(wav.length + list.length);
  out.set(wav.subarray(0, at));
  out.set(list, at);
  out.set(wav.subarray(at), at + list.length);
  const riff = new DataView(out.buffer);
  riff.setUint32(4, view.getUint32(4, true) + list.length, true);
  return out;
}
