// Reads the pixel size an image file declares in its header, without decoding it, so that
// a small file announcing a huge picture can be refused before the engine tries to decode.
import { ascii, u16be, u16le, u24le, u32be } from "./bytes";

export interface DeclaredSize {
  width: number;
  height: number;
}

/** Reads `length` bytes at `offset` (fewer at the end of the file). */
type RangeReader = (offset: number, length: number) => Promise<Uint8Array>;

function blobReader(file: Blob): RangeReader {
  return async (offset, length) => new Uint8Array(await file.slice(offset, offset + length).arrayBuffer());
}

const JPEG_SOF = new Set([0xc0, 0xc1, 0xc2, 0xc3, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf]);

async function jpegSize(read: RangeReader): Promise<DeclaredSize | undefined> {
  let offset = 2;
  for (let segments = 0; segments < 1_000; segments++) {
    const head = await read(offset, 9);
    if (head.length < 4 || head[0] !== 0xff) return undefined;
    const marker = head[1];
    if (marker === 0xff) {
      offset += 1; // fill byte
      continue;
    }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      offset += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return undefined; // end of image or scan before a frame header
    if (JPEG_SOF.has(marker)) {
      if (head.length < 9) return undefined;
      return { height: u16be(head, 5), width: u16be(head, 7) };
    }
    offset += 2 + u16be(head, 2);
  }
  return undefined;
}

function webpSize(head: Uint8Array): DeclaredSize | undefined {
  const chunk = ascii(head, 12, 4);
  if (chunk === "VP8X" && head.length >= 30) {
    return { width: u24le(head, 24) + 1, height: u24le(head, 27) + 1 };
  }
  if (chunk === "VP8 " && head.length >= 30 && head[23] === 0x9d && head[24] === 0x01 && head[25] === 0x2a) {
    return { width: u16le(head, 26) & 0x3fff, height: u16le(head, 28) & 0x3fff };
  }
  if (chunk === "VP8L" && head.length >= 25 && head[20] === 0x2f) {
    const bits = (head[21] | (head[22] << 8) | (head[23] << 16) | (head[24] << 24)) >>> 0;
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  return undefined;
}

interface Box {
  type: string;
  start: number; // offset of the box's content
  end: number;
}

function childBoxes(bytes: Uint8Array, start: number, end: number): Box[] {
  const boxes: Box[] = [];
  let offset = start;
  while (offset + 8 <= end) {
    let size = u32be(bytes, offset);
    let header = 8;
    if (size === 1) {
      if (offset + 16 > end) break;
      size = u32be(bytes, offset + 8) * 2 ** 32 + u32be(bytes, offset + 12);
      header = 16;
    } else if (size === 0) {
      size = end - offset;
    }
    if (size < header) break;
    boxes.push({ type: ascii(bytes, offset + 4, 4), start: offset + header, end: Math.min(end, offset + size) });
    offset += size;
  }
  return boxes;
}

const META_LIMIT = 1 << 20;

async function isobmffSize(read: RangeReader): Promise<DeclaredSize | undefined> {
  // Find the top-level "meta" box by walking the box headers.
  let offset = 0;
  for (let boxes = 0; boxes < 64; boxes++) {
    const head = await read(offset, 16);
    if (head.length < 8) return undefined;
    let size = u32be(head, 0);
    if (size === 1 && head.length >= 16) size = u32be(head, 8) * 2 ** 32 + u32be(head, 12);
    const type = ascii(head, 4, 4);
    if (type === "meta") {
      const length = size === 0 ? META_LIMIT : Math.min(size, META_LIMIT);
      const meta = await read(offset, length);
      return ispeOf(meta);
    }
    if (size < 8) return undefined;
    offset += size;
  }
  return undefined;
}

function ispeOf(meta: Uint8Array): DeclaredSize | undefined {
  const [metaBox] = childBoxes(meta, 0, meta.length);
  if (!metaBox) return undefined;
  // "meta" is a full box: 4 bytes of version and flags before its children.
  const iprp = childBoxes(meta, metaBox.start + 4, metaBox.end).find((box) => box.type === "iprp");
  const ipco = iprp && childBoxes(meta, iprp.start, iprp.end).find((box) => box.type === "ipco");
  if (!ipco) return undefined;
  let largest: DeclaredSize | undefined;
  for (const box of childBoxes(meta, ipco.start, ipco.end)) {
    if (box.type !== "ispe" || box.start + 12 > box.end) continue;
    const size = { width: u32be(meta, box.start + 4), height: u32be(meta, box.start + 8) };
    if (!largest || size.width * size.height > largest.width * largest.height) largest = size;
  }
  return largest;
}

/** The size declared by a PNG, JPEG, WebP, AVIF or HEIC header; undefined when it cannot be read. */
export async function readDeclaredSize(file: Blob): Promise<DeclaredSize | undefined> {
  const read = blobReader(file);
  const head = await read(0, 32);
  if (head.length >= 24 && head[0] === 0x89 && ascii(head, 1, 3) === "PNG" && ascii(head, 12, 4) === "IHDR") {
    return { width: u32be(head, 16), height: u32be(head, 20) };
  }
  if (head.length >= 2 && head[0] === 0xff && head[1] === 0xd8) return jpegSize(read);
  if (ascii(head, 0, 4) === "RIFF" && ascii(head, 8, 4) === "WEBP") return webpSize(head);
  if (ascii(head, 4, 4) === "ftyp") return isobmffSize(read);
  return undefined;
}
