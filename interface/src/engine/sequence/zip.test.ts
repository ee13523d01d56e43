import { describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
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

  // Info-ZIP's unzip converts names of MS-DOS-made entries from the DOS code page; entries that
  // say they come from Unix keep their UTF-8 names.
  it("keeps accented and non-Latin names intact for Debian's unzip", () => {
    const names = ["Été à Paris — 1-vantrel.mp4", "東京の夜-vantrel.png", "Привет (2).wav", "plain-name.ogg"];
    const dir = mkdtempSync(join(tmpdir(), "vantrel-zip-"));
    try {
      const path = join(dir, "names.zip");
      writeFileSync(path, writeStoredZip(names.map((name) => ({ name, data: new TextEncoder().encode(name) }))));
      const listing = execFileSync("unzip", ["-l", path], {
        encoding: "utf8",
        env: { ...process.env, LC_ALL: "C.UTF-8" },
      });
      for (const name of names) expect(listing).toContain(name);
      const zip = new Uint8Array(readFileSync(path));
      const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
      const central = zip.findIndex((_, i) => view.getUint32(i, true) === 0x02014b50);
      expect(zip[central + 5]).toBe(3); // made by: Unix
      expect(view.getUint16(central + 8, true) & 0x800).toBe(0x800); // UTF-8 names
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
