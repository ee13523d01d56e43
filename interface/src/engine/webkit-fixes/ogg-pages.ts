// A minimal Ogg writer: one logical stream, every packet starting a page of its own (pages of up
// to 255 lacing values, a longer packet continued on the next page). Used to hand packets that
// were demuxed elsewhere to a decoder that only reads whole Ogg files.

import { OGG_CAPTURE, OGG_HEADER_BYTES } from "../ogg-pages.ts";

export interface OggPacket {
  data: Uint8Array;
  /** Granule position of the page on which this packet ends. */
  granule: number;
}

const MAX_SEGMENTS = 255;
const CONTINUED = 0x01;
const FIRST_PAGE = 0x02;
const LAST_PAGE = 0x04;

let crcTable: Uint32Array | undefined;

/** The page checksum of the Ogg format: CRC-32 with polynomial 0x04c11db7, not reflected, seed 0. */
export function oggCrc(bytes: Uint8Array): number {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
      let r = i << 24;
      for (let bit = 0; bit < 8; bit++) r = r & 0x80000000 ? (r << 1) ^ 0x04c11db7 : r << 1;
      crcTable[i] = r >>> 0;
    }
  }
  let crc = 0;
  for (const byte of bytes) crc = ((crc << 8) ^ crcTable[((crc >>> 24) ^ byte) & 0xff]!) >>> 0;
  return crc;
}

function page(body: Uint8Array, lacing: number[], flags: number, granule: number, serial: number, sequence: number) {
  const bytes = new Uint8Array(OGG_HEADER_BYTES + lacing.length + body.length);
  const view = new DataView(bytes.buffer);
  bytes.set(OGG_CAPTURE, 0);
  view.setUint8(5, flags);
  // Granule -1 (no packet ends here) is all ones in both halves.
  view.setUint32(6, granule < 0 ? 0xffffffff : granule % 2 ** 32, true);
  view.setUint32(10, granule < 0 ? 0xffffffff : Math.floor(granule / 2 ** 32), true);
  view.setUint32(14, serial, true);
  view.setUint32(18, sequence, true);
  view.setUint8(26, lacing.length);
  bytes.set(lacing, OGG_HEADER_BYTES);
  bytes.set(body, OGG_HEADER_BYTES + lacing.length);
  view.setUint32(22, oggCrc(bytes), true);
  return bytes;
}

/** The packets as one Ogg stream: the first page marked as the stream's start, the last as its end. */
export function writeOggStream(packets: readonly OggPacket[], serial = 1): Uint8Array {
  const pages: Uint8Array[] = [];
  packets.forEach((packet, index) => {
    // Lacing: runs of 255 and a final value below 255 (0 when the length is a multiple of 255).
    const lacing: number[] = [];
    for (let rest = packet.data.length; ; rest -= 255) {
      lacing.push(Math.min(rest, 255));
      if (rest < 255) break;
    }
    let offset = 0;
    for (let first = 0; first < lacing.length; first += MAX_SEGMENTS) {
      const part = lacing.slice(first, first + MAX_SEGMENTS);
      const size = part.reduce((sum, value) => sum + value, 0);
      const ends = first + MAX_SEGMENTS >= lacing.length;
      let flags = first > 0 ? CONTINUED : 0;
      if (pages.length === 0) flags |= FIRST_PAGE;
      if (ends && index === packets.length - 1) flags |= LAST_PAGE;
      pages.push(
        page(
          packet.data.subarray(offset, offset + size),
          part,
          flags,
          ends ? packet.granule : -1,
          serial,
          pages.length,
        ),
      );
      offset += size;
    }
  });
  const out = new Uint8Array(pages.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const p of pages) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** The packets of a Xiph-laced block (a count less one, the lacing of all but the last, the bytes). */
export function splitXiphLacing(block: Uint8Array): Uint8Array[] {
  const count = (block[0] ?? -1) + 1;
  if (count < 1) throw new Error("empty Xiph-laced block");
  let at = 1;
  const sizes: number[] = [];
  for (let i = 0; i < count - 1; i++) {
    let size = 0;
    let value: number;
    do {
      if (at >= block.length) throw new Error("truncated Xiph lacing");
      value = block[at++]!;
      size += value;
    } while (value === 255);
    sizes.push(size);
  }
  const packets: Uint8Array[] = [];
  for (const size of sizes) {
    if (at + size > block.length) throw new Error("truncated Xiph-laced packet");
    packets.push(block.subarray(at, at + size));
    at += size;
  }
  packets.push(block.subarray(at));
  return packets;
}
