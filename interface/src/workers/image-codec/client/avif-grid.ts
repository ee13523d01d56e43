// Joins AVIF files of equal-sized horizontal strips, each made by its own encoder, into one AVIF
// whose primary item is an image grid of one column: the strips' AV1 payloads and properties
// are kept byte for byte, the grid item crops the column to the picture's own size.
import { ascii, u16be, u32be } from "../shared/bytes";

/** What one single-image AVIF holds: its boxes to reuse and its one image item. */
interface SingleImage {
  ftyp: Uint8Array;
  hdlr: Uint8Array;
  /** The item's property boxes, in the order the item lists them. */
  properties: Uint8Array[];
  /** Whether each property is marked essential for the item. */
  essential: boolean[];
  payload: Uint8Array;
}

interface Box {
  type: string;
  /** The box's contents after its header. */
  body: Uint8Array;
  /** The whole box. */
  whole: Uint8Array;
}

function need(condition: boolean, what: string): asserts condition {
  if (!condition) throw new Error(`not a single-image AVIF: ${what}`);
}

function boxes(bytes: Uint8Array): Box[] {
  const found: Box[] = [];
  let offset = 0;
  while (offset + 8 <= bytes.length) {
    let size = u32be(bytes, offset);
    let header = 8;
    if (size === 1) {
      need(offset + 16 <= bytes.length && u32be(bytes, offset + 8) === 0, "box size");
      size = u32be(bytes, offset + 12);
      header = 16;
    } else if (size === 0) size = bytes.length - offset;
    need(size >= header && offset + size <= bytes.length, "box size");
    const whole = bytes.subarray(offset, offset + size);
    found.push({ type: ascii(bytes, offset + 4, 4), body: whole.subarray(header), whole });
    offset += size;
  }
  need(offset === bytes.length, "trailing bytes");
  return found;
}

function only(list: Box[], type: string): Box {
  const matches = list.filter((box) => box.type === type);
  need(matches.length === 1, type);
  return matches[0]!;
}

/** A big-endian unsigned number of 0, 4 or 8 bytes (8 only below 2^32). */
function sized(bytes: Uint8Array, offset: number, size: number): number {
  if (size === 0) return 0;
  need(size === 4 || size === 8, "field size");
  need(offset + size <= bytes.length, "field");
  if (size === 8) need(u32be(bytes, offset) === 0, "64-bit field");
  return u32be(bytes, offset + size - 4);
}

function itemLocation(iloc: Uint8Array, item: number, file: Uint8Array): Uint8Array {
  const version = iloc[0]!;
  need(version <= 2, "iloc version");
  const offsetSize = iloc[4]! >> 4;
  const lengthSize = iloc[4]! & 15;
  const baseSize = iloc[5]! >> 4;
  const indexSize = version === 0 ? 0 : iloc[5]! & 15;
  let at = 6;
  const count = version < 2 ? u16be(iloc, at) : u32be(iloc, at);
  at += version < 2 ? 2 : 4;
  need(count === 1, "one located item");
  const id = version < 2 ? u16be(iloc, at) : u32be(iloc, at);
  at += version < 2 ? 2 : 4;
  need(id === item, "located item");
  if (version > 0) {
    need((u16be(iloc, at) & 15) === 0, "data in the file itself");
    at += 2;
  }
  need(u16be(iloc, at) === 0, "data in this file");
  at += 2;
  const base = sized(iloc, at, baseSize);
  at += baseSize;
  const extents = u16be(iloc, at);
  at += 2;
  need(extents === 1, "one extent");
  at += indexSize;
  const start = base + sized(iloc, at, offsetSize);
  const length = sized(iloc, at + offsetSize, lengthSize);
  need(length > 0 && start + length <= file.length, "extent");
  return file.subarray(start, start + length);
}

function onlyItem(iinf: Uint8Array): number {
  const count = iinf[0] === 0 ? u16be(iinf, 4) : u32be(iinf, 4);
  need(count === 1, "one item");
  const infe = only(boxes(iinf.subarray(iinf[0] === 0 ? 6 : 8)), "infe").body;
  need(infe[0] === 2 || infe[0] === 3, "infe version");
  const id = infe[0] === 2 ? u16be(infe, 4) : u32be(infe, 4);
  const typeAt = infe[0] === 2 ? 8 : 10;
  need(ascii(infe, typeAt, 4) === "av01", "AV1 item");
  return id;
}

function itemProperties(iprp: Uint8Array, item: number): Pick<SingleImage, "properties" | "essential"> {
  const inside = boxes(iprp);
  const ipco = boxes(only(inside, "ipco").body);
  const ipma = only(inside, "ipma").body;
  const [version, wideIndex] = [ipma[0]!, (ipma[3]! & 1) === 1];
  need(u32be(ipma, 4) === 1, "one item's properties");
  let at = 8;
  need((version === 0 ? u16be(ipma, at) : u32be(ipma, at)) === item, "associated item");
  at += version === 0 ? 2 : 4;
  const count = ipma[at++]!;
  const properties: Uint8Array[] = [];
  const essential: boolean[] = [];
  for (let i = 0; i < count; i++) {
    const value = wideIndex ? u16be(ipma, at) : ipma[at]!;
    at += wideIndex ? 2 : 1;
    const mask = wideIndex ? 0x7fff : 0x7f;
    const index = value & mask;
    need(index >= 1 && index <= ipco.length, "property index");
    properties.push(ipco[index - 1]!.whole);
    essential.push(value > mask);
  }
  return { properties, essential };
}

/** Reads an AVIF made of one AV1 image item (no alpha, no grid, no references). */
function readSingleImage(file: Uint8Array): SingleImage {
  const top = boxes(file);
  const ftyp = only(top, "ftyp").whole;
  const meta = boxes(only(top, "meta").body.subarray(4));
  need(!meta.some((box) => box.type === "iref" || box.type === "idat"), "no references");
  const item = onlyItem(only(meta, "iinf").body);
  const pitm = only(meta, "pitm").body;
  need((pitm[0] === 0 ? u16be(pitm, 4) : u32be(pitm, 4)) === item, "primary item");
  return {
    ftyp,
    hdlr: only(meta, "hdlr").whole,
    ...itemProperties(only(meta, "iprp").body, item),
    payload: itemLocation(only(meta, "iloc").body, item, file),
  };
}

const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// Writing.

const be16 = (n: number) => [(n >>> 8) & 255, n & 255];
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const fourcc = (type: string) => Array.from(type, (c) => c.charCodeAt(0));

function join(parts: (Uint8Array | number[])[]): Uint8Array {
  const arrays = parts.map((part) => (part instanceof Uint8Array ? part : Uint8Array.from(part)));
  const out = new Uint8Array(arrays.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of arrays) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

const box = (type: string, ...body: (Uint8Array | number[])[]) => {
  const inside = join(body);
  return join([be32(8 + inside.length), fourcc(type), inside]);
};
const fullBox = (type: string, version: number, flags: number, ...body: (Uint8Array | number[])[]) =>
  box(type, [version, (flags >> 16) & 255, (flags >> 8) & 255, flags & 255], ...body);

/** Item ids: the strips are 1 to n from the top, the grid is n + 1. */
function metaBox(first: SingleImage, payloadLengths: number[], width: number, height: number, mdatStart: number) {
  const strips = payloadLengths.length;
  const grid = strips + 1;
  const gridData = [0, 0, strips - 1, 0, ...be16(width), ...be16(height)];
  const items = [...payloadLengths, gridData.length];
  const locations: number[] = [];
  let offset = mdatStart + 8;
  items.forEach((length, i) => {
    locations.push(...be16(i + 1), ...be16(0), ...be16(1), ...be32(offset), ...be32(length));
    offset += length;
  });
  const hidden = 1;
  const infe = (id: number, type: string, flags: number) =>
    fullBox("infe", 2, flags, be16(id), be16(0), fourcc(type), fourcc("Color"), [0]);
  const ids = Array.from({ length: strips }, (_, i) => i + 1);
  // The strips' own properties first (1 …), then the grid's size; the grid shares every strip
  // property but the codec configuration and the strip's size.
  const gridSize = fullBox("ispe", 0, 0, be32(width), be32(height));
  const shared = first.properties
    .map((property, i) => ({ type: ascii(property, 4, 4), index: i + 1 }))
    .filter(({ type }) => type !== "av1C" && type !== "ispe");
  const stripAssociations = first.properties.map((_, i) => (first.essential[i] ? 0x80 : 0) | (i + 1));
  const gridAssociations = [first.properties.length + 1, ...shared.map(({ index }) => index)];
  const association = (id: number, list: number[]) => [...be16(id), list.length, ...list];
  return {
    meta: fullBox(
      "meta",
      0,
      0,
      first.hdlr,
      fullBox("pitm", 0, 0, be16(grid)),
      fullBox("iloc", 0, 0, [0x44, 0x00], be16(items.length), locations),
      fullBox("iinf", 0, 0, be16(items.length), ...ids.map((id) => infe(id, "av01", hidden)), infe(grid, "grid", 0)),
      fullBox("iref", 0, 0, box("dimg", be16(grid), be16(strips), ids.flatMap(be16))),
      box(
        "iprp",
        box("ipco", ...first.properties, gridSize),
        fullBox(
          "ipma",
          0,
          0,
          be32(items.length),
          ...ids.map((id) => association(id, stripAssociations)),
          association(grid, gridAssociations),
        ),
      ),
    ),
    gridData,
  };
}

/**
 * One AVIF of `width` × `height` from the files of its strips, top to bottom; every strip is
 * `width` × `stripHeight`, the last one padded below the picture. Fails with `encodeFailed` when
 * a strip file is not a plain single image, is not of that size, or its properties differ from
 * the first strip's (another encoder configuration).
 */
export function joinAvifStrips(
  files: Uint8Array[],
  width: number,
  height: number,
  stripHeight: number,
  encodeFailed: string,
): Uint8Array {
  let strips: SingleImage[];
  try {
    strips = files.map(readSingleImage);
  } catch {
    throw new Error(encodeFailed);
  }
  const [first] = strips;
  const matching = strips.every(
    (strip) =>
      strip.properties.length === first!.properties.length &&
      strip.properties.every((property, i) => sameBytes(property, first!.properties[i]!)) &&
      strip.essential.every((flag, i) => flag === first!.essential[i]),
  );
  const size = first?.properties.find((property) => ascii(property, 4, 4) === "ispe");
  const ofStripSize = size && size.length === 20 && u32be(size, 12) === width && u32be(size, 16) === stripHeight;
  const fits = strips.length * stripHeight >= height && (strips.length - 1) * stripHeight < height;
  if (!first || !ofStripSize || !fits || strips.length > 256 || width > 0xffff || height > 0xffff || !matching)
    throw new Error(encodeFailed);
  const lengths = strips.map((strip) => strip.payload.length);
  // The meta box's size does not depend on the offsets it holds: measure it once, then write it.
  const measured = metaBox(first, lengths, width, height, 0).meta.length;
  const { meta, gridData } = metaBox(first, lengths, width, height, first.ftyp.length + measured);
  const mdat = box("mdat", ...strips.map((strip) => strip.payload), gridData);
  return join([first.ftyp, meta, mdat]);
}
