import { describe, it } from "vitest";
import { expectOnly, generator, mutate, RANDOM_INPUTS as COUNT } from "../../../../test/random-bytes";
import { GifComposer } from "./composer";
import { GIF_READ_MESSAGES } from "./messages";
import { GifFile } from "./reader";
import { makeGif } from "./test-gif";

describe("under random input", () => {
  it("GIF reading and composition", () => {
    const seeds = [
      makeGif(4, 4, [{ width: 4, height: 4, pixels: Array.from({ length: 16 }, (_, i) => i % 4), disposal: 2 }]),
      makeGif(3, 2, [
        { width: 3, height: 2, transparent: 0, disposal: 3 },
        { x: 1, width: 2, height: 2, delay: 0 },
      ]),
      makeGif(8, 1, [{ width: 8, height: 1, pixels: [1, 2, 3, 1, 2, 3, 1, 2] }], 2),
    ];
    const random = generator(1);
    const sentences = Object.values(GIF_READ_MESSAGES);
    for (let i = 0; i < COUNT; i++) {
      const input = mutate(seeds, random);
      expectOnly(
        sentences,
        () => {
          const composer = new GifComposer(new GifFile(input), input);
          composer.compose(composer.frameCount - 1);
          composer.compose(0);
        },
        input,
      );
    }
  });
});
