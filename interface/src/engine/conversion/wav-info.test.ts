import { describe, expect, it } from "vitest";
import { wavBytes } from "../../../test/wav.ts";
import { infoList, withInfoList } from "./wav-info.ts";

/** The file's chunks after "RIFF size WAVE", with the INFO texts of a LIST chunk decoded as UTF-8. */
function chunks(wav: Uint8Array) {
  const view = new DataView(wav.buffer, wav.byteOffset, wav.byteLength);
  const id = (at: number) => String.fromCharCode(...wav.subarray(at, at + 4));
  const found: Array<{ id: string; size: number; texts?: Record<string, string> }> = [];
  for (let at = 12; at + 8 <= wav.length;) {
    const size = view.getUint32(at + 4, true);
    const entry: (typeof found)[number] = { id: id(at), size };
    if (entry.id === "LIST" && id(at + 8) === "INFO") {
      entry.texts = {};
      for (let sub = at + 12; sub < at + 8 + size;) {
        const length = view.getUint32(sub + 4, true);
        entry.texts[id(sub)] = new TextDecoder().decode(wav.subarray(sub + 8, sub + 8 + length - 1));
        expect(wav[sub + 8 + length - 1], "ends with a zero byte").toBe(0);
        sub += 8 + length + (length & 1);
      }
    }
    found.push(entry);
    at += 8 + size + (size & 1);
  }
  return found;
}

describe("UTF-8 INFO texts in WAVE outputs", () => {
  it("puts the list before the sound data and grows the RIFF size by it", () => {
    const wav = wavBytes(8_000, 3, (p) => p / 4);
    const list = infoList({ title: "東京", artist: "Été", album: "ab", trackNumber: 7, date: new Date("2024-05-06") });
    const out = withInfoList(wav, list);
    expect(new DataView(out.buffer).getUint32(4, true)).toBe(out.length - 8);
    const found = chunks(out);
    expect(found.map((c) => c.id)).toEqual(["fmt ", "LIST", "data"]);
    // Odd lengths ("Été" is 5 bytes with its zero) are padded to an even size.
    expect(found[1]!.texts).toEqual({ INAM: "東京", IART: "Été", IPRD: "ab", ITRK: "7", ICRD: "2024-05-06" });
    expect(out.subarray(-6)).toEqual(wav.subarray(-6));
  });

  it("leaves a file without tags as it is", () => {
    const wav = wavBytes(8_000, 3);
    expect(infoList({ images: [] })).toHaveLength(0);
    expect(withInfoList(wav, infoList({}))).toBe(wav);
  });
});
