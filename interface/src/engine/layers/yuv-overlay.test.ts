import { describe, expect, it } from "vitest";
import { blendOverlay, MATRIX_WEIGHTS, yuvOverlay, type PlanarFormat } from "./yuv-overlay";

/** A w × h RGBA frame, transparent but for the given pixels. */
function rgbaFrame(w: number, h: number, pixels: Array<[x: number, y: number, rgba: number[]]>) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (const [x, y, rgba] of pixels) data.set(rgba, (y * w + x) * 4);
  return data;
}

/** A w × h 4:2:0 picture of one Y'CbCr value, in the format's layout, and its plane spans. */
function picture(format: PlanarFormat, w: number, h: number, [y, cb, cr]: number[]) {
  const chroma = (w / 2) * (h / 2);
  const data = new Uint8Array(w * h + 2 * chroma);
  data.fill(y!, 0, w * h);
  if (format === "I420") {
    data.fill(cb!, w * h, w * h + chroma);
    data.fill(cr!, w * h + chroma);
    return {
      data,
      planes: [
        { offset: 0, stride: w },
        { offset: w * h, stride: w / 2 },
        { offset: w * h + chroma, stride: w / 2 },
      ],
    };
  }
  for (let i = 0; i < chroma; i++) data.set([cb!, cr!], w * h + i * 2);
  return {
    data,
    planes: [
      { offset: 0, stride: w },
      { offset: w * h, stride: w },
    ],
  };
}

/** Y' of pixel (x, y) and Cb, Cr of its chroma sample. */
function sample(format: PlanarFormat, { data, planes }: ReturnType<typeof picture>, x: number, y: number) {
  const luma = data[planes[0]!.offset + y * planes[0]!.stride + x];
  const [cx, cy] = [x >> 1, y >> 1];
  if (format === "I420") {
    return [
      luma,
      data[planes[1]!.offset + cy * planes[1]!.stride + cx],
      data[planes[2]!.offset + cy * planes[2]!.stride + cx],
    ];
  }
  const at = planes[1]!.offset + cy * planes[1]!.stride + cx * 2;
  return [luma, data[at], data[at + 1]];
}

const RED = [255, 0, 0, 255];
const GREY = [126, 128, 128];

describe("layers blended into 4:2:0 pictures", () => {
  // Reference values of opaque colours: BT.709 and BT.601 red in studio range, white in full range.
  it.each([
    ["BT.709 red, studio range", "bt709", false, RED, [63, 102, 240]],
    ["BT.601 red, studio range", "smpte170m", false, RED, [81, 90, 240]],
    ["BT.709 white, full range", "bt709", true, [255, 255, 255, 255], [255, 128, 128]],
    ["BT.709 black, studio range", "bt709", false, [0, 0, 0, 255], [16, 128, 128]],
  ] as const)("an opaque 2 × 2 block of %s takes the colour's own values", (_, matrix, fullRange, rgba, expected) => {
    for (const format of ["I420", "NV12"] as const) {
      const frame = rgbaFrame(
        4,
        2,
        [0, 1].flatMap((x) => [0, 1].map((y) => [x, y, [...rgba]] as [number, number, number[]])),
      );
      const target = picture(format, 4, 2, GREY);
      blendOverlay(
        target.data,
        format,
        target.planes,
        4,
        2,
        yuvOverlay(frame, 4, 2, MATRIX_WEIGHTS[matrix]!, fullRange)!,
      );
      expect(sample(format, target, 1, 1)).toEqual(expected);
      expect(sample(format, target, 2, 0)).toEqual(GREY);
    }
  });

  it.each([
    [
      "half-transparent white over studio black",
      [[0, 0, [255, 255, 255, 128]]],
      [16, 128, 128],
      [0, 0],
      [126, 128, 128],
    ],
    // One of the four pixels of a chroma sample: its luma is the colour's, its chroma a quarter of the way.
    ["one opaque red pixel over grey", [[1, 1, RED]], GREY, [1, 1], [63, 122, 156]],
    ["the pixel beside it", [[1, 1, RED]], GREY, [0, 1], [126, 122, 156]],
  ] as const)("%s", (_, pixels, base, [x, y], expected) => {
    const frame = rgbaFrame(
      4,
      2,
      pixels.map(([px, py, rgba]) => [px, py, [...rgba]]),
    );
    const target = picture("I420", 4, 2, [...base]);
    blendOverlay(target.data, "I420", target.planes, 4, 2, yuvOverlay(frame, 4, 2, MATRIX_WEIGHTS.bt709!, false)!);
    expect(sample("I420", target, x, y)).toEqual(expected);
  });

  it("covers only the even-edged box around the visible pixels, and nothing when none are visible", () => {
    expect(yuvOverlay(rgbaFrame(6, 4, [[3, 1, RED]]), 6, 4, MATRIX_WEIGHTS.bt709!, false)).toMatchObject({
      left: 2,
      top: 0,
      width: 2,
      height: 2,
    });
    expect(yuvOverlay(rgbaFrame(6, 4, [[5, 3, [255, 0, 0, 0]]]), 6, 4, MATRIX_WEIGHTS.bt709!, false)).toBeUndefined();
  });
});
