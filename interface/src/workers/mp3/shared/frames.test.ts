import { describe, expect, it } from "vitest";
import { crc16 } from "./frames";

const ascii = (text: string) => new TextEncoder().encode(text);

describe("crc16", () => {
  // 0xBB3D is the published check value of CRC-16/ARC, the variant the LAME tag uses.
  it.each<[string, Uint8Array, number]>([
    ["nothing", new Uint8Array(0), 0],
    ['"123456789"', ascii("123456789"), 0xbb3d],
    ["one 0xff byte", new Uint8Array([0xff]), 0x4040],
  ])("of %s is %i", (_name, bytes, crc) => {
    expect(crc16(bytes)).toBe(crc);
  });

  it("carries on from an earlier sum", () => {
    const bytes = ascii("123456789");
    expect(crc16(bytes.subarray(4), crc16(bytes.subarray(0, 4)))).toBe(0xbb3d);
  });
});
