import { describe, expect, it } from "vitest";
import { scanTrackHeaders } from "./track-headers.ts";
import { box, concat, movie, RECORDING, tkhd, trak } from "./test-boxes.ts";

const blob = (bytes: Uint8Array) => new Blob([bytes as Uint8Array<ArrayBuffer>]);

describe("scanTrackHeaders", () => {
  it.each([0, 1] as const)(
    "reads version %d track headers: id, group, flags byte and sample entry",
    async (version) => {
      const bytes = movie(RECORDING.map((spec) => ({ ...spec, version })));
      const tracks = await scanTrackHeaders(blob(bytes));
      expect([...tracks.keys()]).toEqual([1, 2, 3]);
      expect([...tracks.values()].map(({ group, flags, sampleEntry }) => ({ group, flags, sampleEntry }))).toEqual([
        { group: 0, flags: 0b111, sampleEntry: "avc1" },
        { group: 1, flags: 0b111, sampleEntry: "apac" },
        { group: 1, flags: 0b110, sampleEntry: "mp4a" },
      ]);
      for (const entry of tracks.values()) {
        expect(bytes[entry.flagsByte]).toBe(entry.flags);
        expect(new TextDecoder().decode(bytes.subarray(entry.atom.start + 4, entry.atom.start + 8))).toBe("trak");
      }
    },
  );

  it("keeps only the ids asked for", async () => {
    expect([...(await scanTrackHeaders(blob(movie(RECORDING)), new Set([3]))).keys()]).toEqual([3]);
  });

  it("answers nothing when a track id comes twice", async () => {
    const twice = movie([RECORDING[0]!, RECORDING[1]!, { ...RECORDING[2]!, id: 2 }]);
    expect((await scanTrackHeaders(blob(twice))).size).toBe(0);
  });

  it.each([
    ["a truncated version 0 header", box("tkhd", new Uint8Array(30))],
    ["a version 1 header of 40 bytes", box("tkhd", Uint8Array.of(1, ...new Uint8Array(39)))],
    ["an unknown version", box("tkhd", Uint8Array.of(2, ...new Uint8Array(95)))],
    ["an empty header", box("tkhd")],
  ])("passes over %s", async (_name, header) => {
    const damaged = box("trak", header);
    const bytes = concat([box("moov", damaged, trak(RECORDING[2]!))]);
    expect([...(await scanTrackHeaders(blob(bytes))).keys()]).toEqual([3]);
  });

  it("looks only inside top-level movie boxes", async () => {
    const nested = concat([
      box("free", box("moov", trak(RECORDING[1]!))),
      box("moov", box("trak", tkhd(RECORDING[2]!))),
    ]);
    const tracks = await scanTrackHeaders(blob(nested));
    expect([...tracks.keys()]).toEqual([3]);
    expect(tracks.get(3)!.sampleEntry).toBeUndefined();
  });
});
