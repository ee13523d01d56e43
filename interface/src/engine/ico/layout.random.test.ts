import { describe, it } from "vitest";
import { expectOnly, generator, mutate, RANDOM_INPUTS as COUNT } from "../../../test/random-bytes";
import { png } from "../../workers/image-codec/shared/test-bytes";
import { icoBytes, largestIcoImage } from "./layout";
import { ICO_MESSAGES } from "./messages";

describe("under random input", () => {
  it("icon directories", () => {
    const seeds = [
      icoBytes([
        { size: 16, png: png(16, 16) },
        { size: 256, png: png(256, 256) },
      ]),
      icoBytes([{ size: 32, png: png(32, 32) }]),
    ];
    const random = generator(3);
    const sentences = Object.values(ICO_MESSAGES);
    for (let i = 0; i < COUNT; i++) {
      const input = mutate(seeds, random);
      expectOnly(sentences, () => void largestIcoImage(input), input);
    }
  });
});
