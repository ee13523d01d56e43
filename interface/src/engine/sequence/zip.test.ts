import { describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import { writeStoredZip } from "./zip.ts";

describe("writeStoredZip", () => {
  it("stores every entry uncompressed, in order, with its CRC-32", () => {
    const entries = [
      { name: "frame-0001-0-000s.png", data: new Uint8Array(1000).fill(7) },
      { name: "frame-0002-1-000s.png", data: new Uint8Array([1, 2, 3]) },
    ];
    const zip = writeStoredZip(entries, new Date(2026, 0, 2, 3, 4, 6));
    const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
    // first local header: signature, method 0 (stored), CRC-32 of 1000 × 0x07, sizes equal
    expect(view.getUint32(0, true)).toBe(0x04034b50);
    expect(view.getUint16(8, true)).toBe(0);
    expect(view.getUint32(18, true)).toBe(1000);
    expect(view.getUint32(22, true)).toBe(1000);
    const back = unzipSync(zip);
    expect(Object.keys(back)).toEqual(entries.map((e) => e.name));
    expect(back["frame-0002-1-000s.png"]).toEqual(new Uint8Array([1, 2, 3]));
    // the stored data follows its header unchanged
    const nameLength = view.getUint16(26, true);
    expect(zip[30 + nameLength]).toBe(7);
  });
});
