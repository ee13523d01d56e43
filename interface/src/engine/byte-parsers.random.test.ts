// Random and damaged inputs for the parsers that read a file's own bytes: every input ends in a
// result or one of the module's sentences, never a TypeError or a hang. The count per parser
// can be raised for a long run: VANTREL_RANDOM_INPUTS=2000000 npx vitest run --project unit <this file>.
import { describe, expect, it } from "vitest";
import { GifComposer } from "../workers/gif/shared/composer";
import { GIF_READ_MESSAGES } from "../workers/gif/shared/messages";
import { GifFile } from "../workers/gif/shared/reader";
import { makeGif } from "../workers/gif/shared/test-gif";
import { readDeclaredSize } from "../workers/image-codec/shared/header-size";
import { box, concat, png, pngChunk, riff, text, vp8x } from "../workers/image-codec/shared/test-bytes";
import { ICO_MESSAGES } from "./ico/messages";
import { icoBytes, largestIcoImage } from "./ico/layout";
import { STILL_MESSAGES } from "./still/messages";
import { sniffStillBytes } from "./still/sniff";

const COUNT = Number(process.env.VANTREL_RANDOM_INPUTS ?? 3_000);

/** A small seeded generator, so that a failing input can be made again. */
function generator(seed: number) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  return { next, below: (n: number) => Math.floor(next() * n) };
}

/** A damaged copy of one of the seeds: bytes changed, cut, inserted or spliced from another seed. */
function mutate(seeds: Uint8Array[], random: ReturnType<typeof generator>): Uint8Array {
  const base = seeds[random.below(seeds.length)];
  let bytes = Array.from(base);
  const edits = 1 + random.below(4);
  for (let e = 0; e < edits; e++) {
    const at = random.below(bytes.length + 1);
    switch (random.below(5)) {
      case 0:
        bytes[at] = random.below(256);
        break;
      case 1:
        bytes = bytes.slice(0, at);
        break;
      case 2:
        bytes.splice(at, 0, ...Array.from({ length: 1 + random.below(8) }, () => random.below(256)));
        break;
      case 3: {
        const other = seeds[random.below(seeds.length)];
        const from = random.below(other.length);
        bytes.splice(at, random.below(16), ...other.slice(from, from + 1 + random.below(32)));
        break;
      }
      default:
        bytes[at] = [0, 255, 0x21, 0x2c, 0x3b][random.below(5)];
    }
  }
  return Uint8Array.from(bytes.map((b) => b & 255));
}

function expectOnly(sentences: readonly string[], run: () => void, input: Uint8Array) {
  try {
    run();
  } catch (error) {
    const message = error instanceof Error ? `${error.constructor.name}: ${error.message}` : String(error);
    if (!(error instanceof Error) || error.constructor !== Error || !sentences.includes(error.message)) {
      expect.fail(`${message} for ${Buffer.from(input).toString("hex")}`);
    }
  }
}

describe("byte parsers under random input", () => {
  it("GIF reading and composition", () => {
    const seeds = [
      makeGif(4, 4, [{ width: 4, height: 4, pixels: Array.from({ length: 16 }, (_, i) => i % 4), disposal: 2 }]),
      makeGif(3, 2, [{ width: 3, height: 2, transparent: 0, disposal: 3 }, { x: 1, width: 2, height: 2, delay: 0 }]),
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
