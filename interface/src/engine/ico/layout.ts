// The byte layout of an icon file: a 6-byte header, one 16-byte directory entry per image,
// then the PNG files back to back. All numbers little-endian.
import { ICO_MESSAGES } from "./messages";
import { MAX_ICO_IMAGES } from "./meta";

const HEADER = 6;
const ENTRY = 16;

export interface IcoImage {
  size: number;
  png: Uint8Array;
}

export function icoBytes(images: readonly IcoImage[]): Uint8Array {
  const dataStart = HEADER + ENTRY * images.length;
  const total = images.reduce((sum, image) => sum + image.png.length, dataStart);
  const bytes = new Uint8Array(total);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0, true);
  view.setUint16(2, 1, true);
  view.setUint16(4, images.length, true);
  let offset = dataStart;
  images.forEach((image, i) => {
    const entry = HEADER + ENTRY * i;
    const side = image.size >= 256 ? 0 : image.size;
    view.setUint8(entry, side);
    view.setUint8(entry + 1, side);
    view.setUint8(entry + 2, 0);
    view.setUint8(entry + 3, 0);
    view.setUint16(entry + 4, 1, true);
    view.setUint16(entry + 6, 32, true);
    view.setUint32(entry + 8, image.png.length, true);
    view.setUint32(entry + 12, offset, true);
    bytes.set(image.png, offset);
    offset += image.png.length;
  });
  return bytes;
}

/** The bytes of the largest image (a width byte of 0 counts as 256; the first of equals wins). */
export function largestIcoImage(bytes: Uint8Array): Uint8Array {
  if (bytes.length < HEADER) throw new Error(ICO_MESSAGES.invalidDirectory);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint16(4, true);
  if (view.getUint16(0, true) !== 0 || view.getUint16(2, true) !== 1 || count < 1 || count > MAX_ICO_IMAGES) {
    throw new Error(ICO_MESSAGES.invalidDirectory);
  }
  if (bytes.length < HEADER + ENTRY * count) throw new Error(ICO_MESSAGES.invalidDirectory);
  let best = -1;
  let bestWidth = -1;
  for (let i = 0; i < count; i++) {
    const width = bytes[HEADER + ENTRY * i] || 256;
    if (width > bestWidth) {
      best = i;
      bestWidth = width;
    }
  }
  const entry = HEADER + ENTRY * best;
  const size = view.getUint32(entry + 8, true);
  const offset = view.getUint32(entry + 12, true);
  if (offset + size > bytes.length) throw new Error(ICO_MESSAGES.invalidPayload);
  return bytes.slice(offset, offset + size);
}
