import { describe, expect, it, vi } from "vitest";
import { preferStereoAudio } from "./prefer-stereo.ts";
import { box, concat, movie, RECORDING, type TrackSpec } from "./test-boxes.ts";
import type { ContainerFacts, SoundTrackFacts } from "./toolkit.ts";

const spatial: SoundTrackFacts = { sampleEntry: "apac", codec: null, channels: 4, decodable: false };
const stereo: SoundTrackFacts = { sampleEntry: "mp4a", codec: "aac", channels: 2, decodable: true };
const facts = (fields: Partial<ContainerFacts> = {}): ContainerFacts => ({
  mimeType: "video/quicktime",
  videoTracks: 1,
  audioTracks: [spatial, stereo],
  ...fields,
});

const recording = (bytes: Uint8Array, name = "IMG_0042.MOV", type = "") =>
  new File([bytes as Uint8Array<ArrayBuffer>], name, { type, lastModified: 1_700_000_000_000 });

async function bytesOf(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

/** The offsets at which two files of the same size differ. */
function differences(a: Uint8Array, b: Uint8Array): number[] {
  expect(b.length).toBe(a.length);
  return [...a.keys()].filter((i) => a[i] !== b[i]);
}

const trakAt = (bytes: Uint8Array, n: number) => {
  let found = -1;
  for (let i = 0; i < n; i++) found = new TextDecoder("latin1").decode(bytes).indexOf("trak", found + 1);
  return found - 4;
};

describe("preferStereoAudio", () => {
  it.each<[string, TrackSpec[], 0 | 1]>([
    ["spatial track first, version 0 headers", RECORDING, 0],
    ["stereo track first, version 1 headers", [RECORDING[0]!, RECORDING[2]!, RECORDING[1]!], 1],
  ])(
    "hides the spatial track and enables the stereo one (%s), every other byte kept",
    async (_name, tracks, version) => {
      const source = movie(tracks.map((spec) => ({ ...spec, version })));
      const file = recording(source);
      const result = await preferStereoAudio(file, async () => facts());
      expect(result).not.toBe(file);
      expect([result.name, result.lastModified, result.type, result.size]).toEqual([
        file.name,
        file.lastModified,
        "video/quicktime",
        file.size,
      ]);

      const out = await bytesOf(result);
      const order = tracks.map((spec) => spec.entry);
      const spatialTrak = trakAt(source, order.indexOf("apac") + 1);
      const stereoTrak = trakAt(source, order.indexOf("mp4a") + 1);
      // The stereo track's last flags byte: trak header 8, tkhd header 8, version 1, flags 3.
      const stereoFlags = stereoTrak + 8 + 8 + 3;
      // "trak" becomes "free" (the "r" stays), and the one flags byte.
      const changed = differences(source, out);
      expect(changed).toEqual([spatialTrak + 4, spatialTrak + 6, spatialTrak + 7, stereoFlags].sort((a, b) => a - b));
      expect(new TextDecoder().decode(out.subarray(spatialTrak + 4, spatialTrak + 8))).toBe("free");
      expect([source[stereoFlags], out[stereoFlags]]).toEqual([0b110, 0b111]);
      // The source file itself is untouched.
      expect(await bytesOf(file)).toEqual(source);
    },
  );

  it("keeps the source file's own type", async () => {
    const result = await preferStereoAudio(recording(movie(RECORDING), "clip.bin", "video/mp4"), async () =>
      facts({ mimeType: "video/quicktime" }),
    );
    expect(result.type).toBe("video/mp4");
  });

  const unchanged: Array<[string, Uint8Array, Partial<ContainerFacts> | null]> = [
    ["a QuickTime file with one AAC track", movie([RECORDING[0]!, RECORDING[2]!]), { audioTracks: [stereo] }],
    ["a file the toolkit does not read as MP4 or QuickTime", movie(RECORDING), null],
    ["two video tracks", movie(RECORDING), { videoTracks: 2 }],
    ["no spatial track", movie(RECORDING), { audioTracks: [stereo, stereo] }],
    ["a mono stereo track", movie(RECORDING), { audioTracks: [spatial, { ...stereo, channels: 1 }] }],
    [
      "a stereo track the engine cannot decode",
      movie(RECORDING),
      { audioTracks: [spatial, { ...stereo, decodable: false }] },
    ],
    ["tracks in different alternate groups", movie([RECORDING[0]!, RECORDING[1]!, { ...RECORDING[2]!, group: 2 }]), {}],
    ["tracks in group 0", movie([RECORDING[0]!, { ...RECORDING[1]!, group: 0 }, { ...RECORDING[2]!, group: 0 }]), {}],
    ["two tracks with the same id", movie([RECORDING[0]!, RECORDING[1]!, { ...RECORDING[2]!, id: 2 }]), {}],
    ["a movie box cut short", movie(RECORDING).subarray(0, 200), {}],
    [
      "a movie box whose size runs past the file",
      concat([
        box("ftyp", new Uint8Array(8)),
        (() => {
          const moov = box("moov", new Uint8Array(16));
          new DataView(moov.buffer).setUint32(0, 10_000);
          return moov;
        })(),
      ]),
      {},
    ],
  ];
  it.each(unchanged)("returns %s unchanged", async (_name, bytes, found) => {
    const file = recording(bytes);
    expect(await preferStereoAudio(file, async () => (found === null ? null : facts(found)))).toBe(file);
  });

  it("lets other files through without reading them", async () => {
    const read = vi.fn(async () => facts());
    const file = recording(movie(RECORDING), "voice.m4a", "audio/mp4");
    expect(await preferStereoAudio(file, read)).toBe(file);
    expect(read).not.toHaveBeenCalled();
  });
});
