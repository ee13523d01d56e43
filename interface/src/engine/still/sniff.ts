import type { StillFormat } from "../../model/formats";
import { ascii, headOf, u32be } from "../../workers/image-codec";
import { STILL_MESSAGES } from "./messages";

/** How far the sniffer looks: PNG chunk headers and ISO-BMFF brands both live in this window. */
export const SNIFF_WINDOW = 4_096;

/** Recognises a still image by its first bytes, refusing animations and anything else. */
export function sniffStillBytes(bytes: Uint8Array): StillFormat {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xd8) return "jpg";

  if (bytes.length >= 4 && bytes[0] === 0x89 && ascii(bytes, 1, 3) === "PNG") {
    let offset = 8;
    while (offset + 8 <= bytes.length) {
      const length = u32be(bytes, offset);
      const type = ascii(bytes, offset + 4, 4);
      if (type === "acTL") throw new Error(STILL_MESSAGES.animatedPng);
      if (type === "IDAT" || type === "IEND") break;
      offset += 12 + length;
    }
    return "png";
  }

  if (ascii(bytes, 0, 4) === "RIFF" && ascii(bytes, 8, 4) === "WEBP") {
    if (ascii(bytes, 12, 4) === "VP8X" && bytes.length > 20 && (bytes[20] & 0x02) !== 0) {
      throw new Error(STILL_MESSAGES.animatedWebp);
    }
    return "webp";
  }

  if (ascii(bytes, 4, 4) === "ftyp") {
    const end = Math.min(u32be(bytes, 0), SNIFF_WINDOW, bytes.length);
    const brands = new Set<string>();
    if (end >= 12) brands.add(ascii(bytes, 8, 4));
    for (let offset = 16; offset + 4 <= end; offset += 4) brands.add(ascii(bytes, offset, 4));
    if (brands.has("avis")) throw new Error(STILL_MESSAGES.animatedAvif);
    if (brands.has("avif")) return "avif";
    if (brands.has("hevc") || brands.has("hevx")) throw new Error(STILL_MESSAGES.animatedHeif);
    for (const brand of ["heic", "heix", "heim", "heis"]) if (brands.has(brand)) return "heic";
  }

  throw new Error(STILL_MESSAGES.notStill);
}

/** `sniffStillBytes` over the first 4,096 bytes of a file. */
export async function sniffStillImage(file: Blob): Promise<StillFormat> {
  return sniffStillBytes(await headOf(file, SNIFF_WINDOW));
}
