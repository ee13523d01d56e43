import { describe, expect, it } from "vitest";
import { lastGranule, oggSerial } from "./ogg-pages.ts";

/** One page header with `body` bytes after it (its lacing left out: only the header is read). */
function page(serial: number, granule: bigint, body = 5): Uint8Array {
  const bytes = new Uint8Array(27 + body);
  bytes.set([0x4f, 0x67, 0x67, 0x53]);
  const view = new DataView(bytes.buffer);
  view.setBigUint64(6, granule, true);
  view.setUint32(14, serial, true);
  return bytes;
}

const joined = (...pages: Uint8Array[]) => {
  const out = new Uint8Array(pages.reduce((sum, p) => sum + p.length, 0));
  pages.reduce((at, p) => (out.set(p, at), at + p.length), 0);
  return out;
};

describe("Ogg page headers", () => {
  it("finds the last granule position of a stream, past pages of other streams and pages without one", () => {
    const tail = joined(page(7, 1_000n), page(7, 144_312n), page(9, 99n), page(7, 0xffff_ffff_ffff_ffffn));
    expect(oggSerial(tail)).toBe(7);
    expect(lastGranule(tail, 7)).toBe(144_312);
    expect(lastGranule(tail, 9)).toBe(99);
    expect(lastGranule(tail, 8)).toBeNull();
  });

  it("reads no serial where no page starts", () => {
    expect(oggSerial(new Uint8Array(27))).toBeNull();
    expect(oggSerial(page(7, 0n).subarray(0, 20))).toBeNull();
  });
});
