// Lossless PNG files from 8-bit RGBA pixels. WebKitGTK's canvas PNG encoder needs about 30 s for
// a 20-megapixel picture on the page's thread; here each row is filtered ("Up", which suits
// photos and costs one subtraction per byte) and the rows are compressed by the engine's
// own zlib stream (CompressionStream "deflate" writes the zlib format that PNG's image data is).
// A picture without transparency is written as RGB.

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const COLOR_RGB = 2;
const COLOR_RGBA = 6;
const FILTER_UP = 2;

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(parts: readonly Uint8Array[]): number {
  let c = 0xffffffff;
  for (const bytes of parts) for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  const name = new TextEncoder().encode(type);
  out.set(name, 4);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32([name, data]));
  return out;
}

function isOpaque(rgba: Uint8Array | Uint8ClampedArray): boolean {
  for (let i = 3; i < rgba.length; i += 4) if (rgba[i] !== 255) return false;
  return true;
}

/** The filtered scanlines: each row is a filter byte followed by its bytes minus the row above. */
export function filteredRows(
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
  channels: 3 | 4,
): Uint8Array {
  const stride = width * channels;
  const out = new Uint8Array((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (stride + 1);
    const source = y * width * 4;
    if (channels === 4) out.set(rgba.subarray(source, source + stride), row + 1);
    else {
      for (let x = 0, s = source, o = row + 1; x < width; x++, s += 4, o += 3) {
        out[o] = rgba[s]!;
        out[o + 1] = rgba[s + 1]!;
        out[o + 2] = rgba[s + 2]!;
      }
    }
  }
  // Bottom to top, so each row is filtered against the row above while that is still unfiltered.
  for (let y = height - 1; y > 0; y--) {
    const row = y * (stride + 1);
    const above = row - (stride + 1);
    out[row] = FILTER_UP;
    for (let i = 1; i <= stride; i++) out[row + i] = (out[row + i]! - out[above + i]!) & 0xff;
  }
  return out;
}

async function zlib(bytes: Uint8Array): Promise<Uint8Array[]> {
  const stream = new Blob([bytes as BlobPart]).stream().pipeThrough(new CompressionStream("deflate"));
  const parts: Uint8Array[] = [];
  const reader = stream.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return parts;
    parts.push(value);
  }
}

/** Whether this engine can compress as PNG needs. */
export function canEncodePng(): boolean {
  return typeof CompressionStream === "function";
}

/** A PNG file of the pixels (RGBA, row by row, not premultiplied). */
export async function encodePng(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): Promise<Blob> {
  const channels = isOpaque(rgba) ? 3 : 4;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = 8;
  header[9] = channels === 3 ? COLOR_RGB : COLOR_RGBA;
  const rows = filteredRows(rgba, width, height, channels);
  const compressed = await zlib(rows);
  // The data goes out as one chunk per piece of the compressed stream.
  const parts: BlobPart[] = [new Uint8Array(SIGNATURE) as BlobPart, chunk("IHDR", header) as BlobPart];
  for (const piece of compressed) parts.push(chunk("IDAT", piece) as BlobPart);
  parts.push(chunk("IEND", new Uint8Array(0)) as BlobPart);
  return new Blob(parts, { type: "image/png" });
}
