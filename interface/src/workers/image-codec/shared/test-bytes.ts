// Builders of small image headers for the tests (bytes written out in code).
const enc = new TextEncoder();

export function concat(...parts: (Uint8Array | number[])[]): Uint8Array {
  const arrays = parts.map((part) => (part instanceof Uint8Array ? part : Uint8Array.from(part)));
  const out = new Uint8Array(arrays.reduce((sum, a) => sum + a.length, 0));
  let offset = 0;
  for (const a of arrays) {
    out.set(a, offset);
    offset += a.length;
  }
  return out;
}

export const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
export const le24 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255];
export const le32 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, (n >>> 24) & 255];
export const text = (s: string) => enc.encode(s);

export function pngChunk(type: string, data: Uint8Array | number[] = []): Uint8Array {
  const body = data instanceof Uint8Array ? data : Uint8Array.from(data);
  return concat(be32(body.length), text(type), body, [0, 0, 0, 0]);
}

export function png(width: number, height: number, ...chunks: Uint8Array[]): Uint8Array {
  const ihdr = pngChunk("IHDR", [...be32(width), ...be32(height), 8, 6, 0, 0, 0]);
  return concat([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], ihdr, ...chunks);
}

export function riff(chunk: string, payload: number[]): Uint8Array {
  return concat(text("RIFF"), le32(4 + 8 + payload.length), text("WEBP"), text(chunk), le32(payload.length), payload);
}

export function vp8x(flags: number, width: number, height: number): Uint8Array {
  return riff("VP8X", [flags, 0, 0, 0, ...le24(width - 1), ...le24(height - 1)]);
}

export function box(type: string, ...content: (Uint8Array | number[])[]): Uint8Array {
  const body = concat(...content);
  return concat(be32(8 + body.length), text(type), body);
}

export function ftyp(major: string, ...compatible: string[]): Uint8Array {
  return box("ftyp", text(major), [0, 0, 0, 0], ...compatible.map(text));
}

/** An ISO-BMFF still: ftyp, then meta / iprp / ipco / ispe with the given size. */
export function heifStill(major: string, compatible: string[], width: number, height: number): Uint8Array {
  const ispe = box("ispe", [0, 0, 0, 0], be32(width), be32(height));
  const meta = box("meta", [0, 0, 0, 0], box("hdlr", new Uint8Array(25)), box("iprp", box("ipco", ispe)));
  return concat(ftyp(major, ...compatible), meta);
}
