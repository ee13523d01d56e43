import { describe, it } from "vitest";
import { expectOnly, generator, mutate, RANDOM_INPUTS as COUNT } from "../../../test/random-bytes";
import { box, png, pngChunk, riff, text } from "../../workers/image-codec/shared/test-bytes";
import { STILL_MESSAGES } from "./messages";
import { sniffStillBytes } from "./sniff";

describe("under random input", () => {
  it("still sniffing", () => {
    const seeds = [
      png(4, 4, pngChunk("acTL", [0, 0, 0, 1, 0, 0, 0, 0])),
      png(2, 2),
      Uint8Array.from([0xff, 0xd8, 0xff, 0xe0]),
      riff("WEBP", [...text("VP8X"), 10, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0, 0]),
      box("ftyp", text("avif"), [0, 0, 0, 0], text("mif1")),
    ];
    const random = generator(2);
    const sentences = Object.values(STILL_MESSAGES);
    for (let i = 0; i < COUNT; i++) {
      const input = mutate(seeds, random);
      expectOnly(sentences, () => void sniffStillBytes(input), input);
    }
  });
});
