import { describe, expect, it } from "vitest";
import { STILL_MESSAGES as M } from "./messages";
import { sniffStillBytes, sniffStillImage } from "./sniff";
import { concat, ftyp, png, pngChunk, riff, text, vp8x } from "../../workers/image-codec/shared/test-bytes";

const idat = pngChunk("IDAT", [1, 2, 3]);
const actl = pngChunk("acTL", [0, 0, 0, 2, 0, 0, 0, 0]);

const cases: [string, Uint8Array, string][] = [
  ["JPEG", Uint8Array.from([0xff, 0xd8, 0xff, 0xe0]), "jpg"],
  ["PNG", png(4, 4, idat, pngChunk("IEND")), "png"],
  ["APNG with acTL before IDAT", png(4, 4, actl, idat), M.animatedPng],
  ["PNG with acTL after IDAT", png(4, 4, idat, actl), "png"],
  // An early text chunk pushes acTL past the first 64 bytes; the walk must still see it.
  [
    "APNG with acTL after a long early chunk",
    png(4, 4, pngChunk("tEXt", new Uint8Array(300)), actl, idat),
    M.animatedPng,
  ],
  ["still WebP (VP8)", riff("VP8 ", new Array(10).fill(0)), "webp"],
  ["WebP with VP8X, animation bit clear", vp8x(0x10, 4, 4), "webp"],
  ["animated WebP", vp8x(0x12, 4, 4), M.animatedWebp],
  ["AVIF", ftyp("avif", "mif1", "miaf"), "avif"],
  ["AVIF by compatible brand", ftyp("mif1", "avif"), "avif"],
  ["animated AVIF", ftyp("avis", "avif", "msf1"), M.animatedAvif],
  ["avif and avis together", ftyp("avif", "avis"), M.animatedAvif],
  ["HEIC", ftyp("heic", "mif1"), "heic"],
  ["HEIC by compatible brand", ftyp("mif1", "heic"), "heic"],
  ["HEIF heix", ftyp("heix", "mif1"), "heic"],
  ["HEVC sequence", ftyp("msf1", "hevc"), M.animatedHeif],
  ["HEVC hevx", ftyp("hevx"), M.animatedHeif],
  ["MP4 video", ftyp("isom", "iso2", "mp41"), M.notStill],
  ["GIF", text("GIF89a\x01\x00\x01\x00"), M.notStill],
  ["junk", Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8]), M.notStill],
  ["empty", new Uint8Array(0), M.notStill],
];

describe("sniffStillBytes", () => {
  it.each(cases)("%s", (_name, bytes, expected) => {
    const outcome = (() => {
      try {
        return sniffStillBytes(bytes);
      } catch (error) {
        return (error as Error).message;
      }
    })();
    expect(outcome).toBe(expected);
  });

  it("reads ftyp brands only up to the box's declared size", () => {
    // The box says 16 bytes, so the "avis" after it is not a compatible brand.
    const bytes = concat([0, 0, 0, 16], text("ftypavif"), [0, 0, 0, 0], text("avis"));
    expect(sniffStillBytes(bytes)).toBe("avif");
  });
});

describe("sniffStillImage", () => {
  it("looks at the first 4,096 bytes of a file", async () => {
    const late = png(4, 4, pngChunk("iTXt", new Uint8Array(3_900)), actl, idat);
    await expect(sniffStillImage(new Blob([late as BlobPart]))).rejects.toThrow(M.animatedPng);
  });
});
