import { describe, expect, it } from "vitest";
import { generator, mutate, RANDOM_INPUTS as COUNT } from "../../../../test/random-bytes";
import { readDeclaredSize } from "./header-size";
import { box, concat, png, text, vp8x } from "./test-bytes";

describe("under random input", () => {
  it("declared image sizes", async () => {
    const seeds = [
      png(40_000, 30_000),
      concat([0xff, 0xd8], [0xff, 0xc0, 0, 17, 8, 0, 10, 0, 20, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]),
      vp8x(0, 100, 50),
      box("ftyp", text("avif")),
    ];
    const random = generator(4);
    for (let i = 0; i < Math.min(COUNT, 20_000); i++) {
      const input = mutate(seeds, random);
      try {
        await readDeclaredSize(new Blob([input as BlobPart]));
      } catch (error) {
        expect.fail(`${String(error)} for ${Buffer.from(input).toString("hex")}`);
      }
    }
  });
});
