import { describe, expect, it } from "vitest";
import { readDeclaredSize } from "./header-size";
import { be32, concat, heifStill, png, pngChunk, riff, text, vp8x } from "./test-bytes";

function jpeg(width: number, height: number): Uint8Array {
  const app1 = concat([0xff, 0xe1], [0x01, 0x02], new Uint8Array(0x0100)); // 258-byte APP1 segment
  const sof2 = [
    0xff,
    0xc2,
    0,
    17,
    8,
    height >> 8,
    height & 255,
    width >> 8,
    width & 255,
    3,
    1,
    0x22,
    0,
    2,
    0x11,
    1,
    3,
    0x11,
    1,
  ];
  return concat([0xff, 0xd8], [0xff, 0xe0, 0, 4, 0, 0], app1, [0xff, 0xdb, 0, 3, 0], sof2, [0xff, 0xda]);
}

function vp8l(width: number, height: number): Uint8Array {
  const bits = ((width - 1) | ((height - 1) << 14)) >>> 0;
  return riff("VP8L", [0x2f, bits & 255, (bits >>> 8) & 255, (bits >>> 16) & 255, (bits >>> 24) & 255, 0, 0, 0]);
}

function vp8(width: number, height: number): Uint8Array {
  return riff("VP8 ", [0, 0, 0, 0x9d, 0x01, 0x2a, width & 255, width >> 8, height & 255, height >> 8]);
}

describe("readDeclaredSize", () => {
  it.each([
    ["PNG", png(40_000, 30_000, pngChunk("IDAT")), 40_000, 30_000],
    ["progressive JPEG after APP segments", jpeg(9_000, 8_000), 9_000, 8_000],
    ["WebP VP8X", vp8x(0, 16_384, 5_000), 16_384, 5_000],
    ["WebP VP8L", vp8l(12_000, 700), 12_000, 700],
    ["WebP VP8", vp8(3_000, 2_000), 3_000, 2_000],
    ["AVIF", heifStill("avif", ["mif1"], 20_000, 10_000), 20_000, 10_000],
    ["HEIC", heifStill("heic", ["mif1"], 4_032, 3_024), 4_032, 3_024],
  ])("%s", async (_name, bytes, width, height) => {
    await expect(readDeclaredSize(new Blob([bytes as BlobPart]))).resolves.toEqual({ width, height });
  });

  it("answers nothing for a header it cannot read", async () => {
    const truncatedJpeg = Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 16]);
    for (const bytes of [text("junk junk junk"), truncatedJpeg, concat(be32(8), text("ftypavif"))]) {
      await expect(readDeclaredSize(new Blob([bytes as BlobPart]))).resolves.toBeUndefined();
    }
  });
});
