import { describe, expect, it } from "vitest";
import { readIcoImage, writeIco } from "./ico";
import { ICO_MIME } from "../../model/formats";
import { largestIcoImage } from "./layout";
import { ICO_MESSAGES as M } from "./messages";
import { iconSizesOf } from "./sizes";

// A stand-in surface whose "PNG" is its size written into a few bytes, so the layout can be read back.
function fakeCanvas(size: number) {
  return {
    width: size,
    height: size,
    convertToBlob: async () => new Blob([Uint8Array.from([0x89, 0x50, size & 255, size >> 8, 7, 7, 7])]),
  } as unknown as OffscreenCanvas;
}

async function icoOf(sizes: number[]) {
  const rendered: number[] = [];
  const blob = await writeIco(sizes, (size) => (rendered.push(size), fakeCanvas(size)));
  return { blob, bytes: new Uint8Array(await blob.arrayBuffer()), rendered };
}

describe("iconSizesOf", () => {
  it.each([
    [undefined, [16, 32, 48, 256]],
    [
      [48, 16, 16],
      [16, 48],
    ],
    [
      [256, 24, 128, 64, 32],
      [24, 32, 64, 128, 256],
    ],
  ])("%j gives %j", (iconSizes, expected) => {
    expect(iconSizesOf({ iconSizes })).toEqual(expected);
  });

  it.each([[[]], [[16, 20]], [[512]]])("refuses %j", (iconSizes) => {
    expect(() => iconSizesOf({ iconSizes })).toThrow(M.sizes);
  });
});

describe("writeIco", () => {
  it("sizes [48, 16, 16] give two images, 16 then 48", async () => {
    const { bytes, rendered } = await icoOf(iconSizesOf({ iconSizes: [48, 16, 16] }));
    expect(rendered).toEqual([16, 48]);
    const view = new DataView(bytes.buffer);
    expect([view.getUint16(0, true), view.getUint16(2, true), view.getUint16(4, true)]).toEqual([0, 1, 2]);
    expect([bytes[6], bytes[22]]).toEqual([16, 48]);
  });

  it("lays out the default sizes with the first PNG at byte 70", async () => {
    const { blob, bytes } = await icoOf(iconSizesOf({}));
    expect(blob.type).toBe(ICO_MIME);
    const view = new DataView(bytes.buffer);
    const entries = [0, 1, 2, 3].map((i) => {
      const e = 6 + 16 * i;
      return [
        bytes[e],
        bytes[e + 1],
        bytes[e + 2],
        bytes[e + 3],
        view.getUint16(e + 4, true),
        view.getUint16(e + 6, true),
        view.getUint32(e + 8, true),
        view.getUint32(e + 12, true),
      ];
    });
    expect(entries).toEqual([
      [16, 16, 0, 0, 1, 32, 7, 70],
      [32, 32, 0, 0, 1, 32, 7, 77],
      [48, 48, 0, 0, 1, 32, 7, 84],
      [0, 0, 0, 0, 1, 32, 7, 91], // 256 is written as 0
    ]);
    expect(bytes.length).toBe(98);
    expect([...bytes.slice(70, 74)]).toEqual([0x89, 0x50, 16, 0]);
  });

  it("fails when a size cannot be encoded", async () => {
    const broken = {
      width: 16,
      height: 16,
      convertToBlob: async () => Promise.reject(new Error("no")),
    } as unknown as OffscreenCanvas;
    await expect(writeIco([16], () => broken)).rejects.toThrow(M.encodeFailed);
  });
});

describe("readIcoImage", () => {
  it("reads back the largest image; 256 (byte 0) beats 48", async () => {
    const { blob } = await icoOf([16, 256, 48]);
    const png = await readIcoImage(blob);
    expect(png.type).toBe("image/png");
    expect([...new Uint8Array(await png.arrayBuffer())].slice(0, 4)).toEqual([0x89, 0x50, 0, 1]);
  });

  it("takes the first of equal widths", async () => {
    const { bytes } = await icoOf([32, 32]);
    bytes[6 + 16 + 8] = 3; // shorten the second entry's image so the two can be told apart
    expect(largestIcoImage(bytes).length).toBe(7);
  });

  it.each([
    ["eight entries", (b: Uint8Array): void => void (b[4] = 8), M.invalidDirectory],
    ["no entries", (b: Uint8Array): void => void (b[4] = 0), M.invalidDirectory],
    ["type 2 (cursor)", (b: Uint8Array): void => void (b[2] = 2), M.invalidDirectory],
    ["reserved not zero", (b: Uint8Array): void => void (b[0] = 1), M.invalidDirectory],
    ["a payload past the end", (b: Uint8Array): void => void (b[6 + 8] = 8), M.invalidPayload],
  ])("refuses %s", async (_name, damage, message) => {
    const { bytes } = await icoOf([16]);
    damage(bytes);
    await expect(readIcoImage(new Blob([bytes as BlobPart]))).rejects.toThrow(message);
  });

  it("refuses a truncated payload", async () => {
    const { bytes } = await icoOf([16, 32]);
    await expect(readIcoImage(new Blob([bytes.slice(0, bytes.length - 1) as BlobPart]))).rejects.toThrow(
      M.invalidPayload,
    );
  });
});
