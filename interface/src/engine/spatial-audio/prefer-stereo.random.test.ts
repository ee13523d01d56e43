import { describe, expect, it } from "vitest";
import { generator, mutate, RANDOM_INPUTS as COUNT } from "../../../test/random-bytes";
import { preferStereoAudio } from "./prefer-stereo.ts";
import { movie, RECORDING } from "./test-boxes.ts";
import type { ContainerFacts } from "./toolkit.ts";

// What the toolkit would say of an intact recording, so that every damaged copy reaches the box walk.
const facts: ContainerFacts = {
  mimeType: "video/quicktime",
  videoTracks: 1,
  audioTracks: [
    { sampleEntry: "apac", codec: null, channels: 4, decodable: false },
    { sampleEntry: "mp4a", codec: "aac", channels: 2, decodable: true },
  ],
};

describe("under random input", () => {
  it("the spatial-audio step answers a file of the same size and never fails", async () => {
    const seeds = [movie(RECORDING), movie(RECORDING.map((track) => ({ ...track, version: 1 as const })))];
    const random = generator(3);
    for (let i = 0; i < COUNT; i++) {
      const input = mutate(seeds, random);
      const file = new File([input as Uint8Array<ArrayBuffer>], "IMG_0001.MOV");
      const result = await preferStereoAudio(file, async () => facts).catch((error: Error) =>
        expect.fail(`${error.name}: ${error.message} for ${Buffer.from(input).toString("hex")}`),
      );
      expect(result.size).toBe(file.size);
    }
  }, 120_000);
});
