// The LZW decoder of GIF image data. Every loop is bounded by the input's length or the
// format's 4,096-code table, so damaged data ends in an error instead of running forever.
import { GIF_READ_MESSAGES as M } from "./messages";
import { LZW_MAX_CODES } from "./limits";

/**
 * Decodes the image data starting at `offset` (the minimum code size, then sub-blocks) into
 * `out`, one palette index per pixel, and answers how many it wrote. Data that ends early
 * writes fewer (browsers show such a frame cut off); a code that cannot occur is an error.
 */
export function decodeLzw(bytes: Uint8Array, offset: number, out: Uint8Array): number {
  const minSize = bytes[offset];
  if (minSize === undefined || minSize < 1 || minSize > 11) throw new Error(M.cannotDecode);
  const clear = 1 << minSize;
  const end = clear + 1;
  const prefix = new Uint16Array(LZW_MAX_CODES);
  const suffix = new Uint8Array(LZW_MAX_CODES);
  const first = new Uint8Array(LZW_MAX_CODES); // the first index of each code's string
  const stack = new Uint8Array(LZW_MAX_CODES + 1);
  for (let c = 0; c < clear; c++) {
    suffix[c] = c;
    first[c] = c;
  }

  let size = minSize + 1;
  let next = end + 1;
  let prev = -1;
  let written = 0;
  let bits = 0;
  let held = 0;
  let p = offset + 1;
  let blockEnd = p;

  for (;;) {
    // Refill the bit buffer from the sub-blocks.
    while (bits < size) {
      if (p >= blockEnd) {
        if (p >= bytes.length) return written; // the data ends early
        const length = bytes[p++];
        if (length === 0) return written; // terminator before an end code
        blockEnd = p + length;
        if (blockEnd > bytes.length) blockEnd = bytes.length;
        continue;
      }
      held |= bytes[p++] << bits;
      bits += 8;
    }
    const code = held & ((1 << size) - 1);
    held >>>= size;
    bits -= size;

    if (code === clear) {
      size = minSize + 1;
      next = end + 1;
      prev = -1;
      continue;
    }
    if (code === end) return written;
    if (prev === -1) {
      if (code > clear) throw new Error(M.cannotDecode);
      if (written < out.length) out[written++] = code;
      prev = code;
      continue;
    }
    if (code > next || (code === next && next >= LZW_MAX_CODES)) throw new Error(M.cannotDecode);

    // The string of `code` (for the one code not yet in the table: prev's string and its first index).
    let top = 0;
    let c = code;
    if (code === next) {
      stack[top++] = first[prev];
      c = prev;
    }
    while (c > end) {
      if (top >= LZW_MAX_CODES) throw new Error(M.cannotDecode);
      stack[top++] = suffix[c];
      c = prefix[c];
    }
    stack[top++] = c;
    const head = c;
    while (top > 0 && written < out.length) out[written++] = stack[--top];

    if (next < LZW_MAX_CODES) {
      prefix[next] = prev;
      suffix[next] = head;
      first[next] = first[prev];
      next++;
      if (next === 1 << size && size < 12) size++;
    }
    prev = code;
    if (written >= out.length) return written;
  }
}
