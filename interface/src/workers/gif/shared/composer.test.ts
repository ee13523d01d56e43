import { describe, expect, it } from "vitest";
import { GifComposer } from "./composer";
import { GIF_READ_MESSAGES as M } from "./messages";
import { GifFile, type GifDecoder, type GifFrameInfo } from "./reader";
import { makeGif, type TestFrame } from "./test-gif";

function player(bytes: Uint8Array, exact = false) {
  return new GifComposer(new GifFile(bytes), bytes, exact);
}
const frame = (t: Partial<TestFrame> = {}): TestFrame => ({ width: 1, height: 1, ...t });

/** The pixels of a composed frame as [r, g, b, a] quadruples. */
function pixelsAt(p: GifComposer, index: number): number[][] {
  const data = p.compose(index);
  const out: number[][] = [];
  for (let i = 0; i < data.length; i += 4) out.push([...data.slice(i, i + 4)]);
  return out;
}

const R = [255, 0, 0, 255];
const G = [0, 255, 0, 255];
const B = [0, 0, 255, 255];
const CLEAR = [0, 0, 0, 0];

/** A decoder that only describes frames, for the limits that would need huge files. */
function describedDecoder(width: number, height: number, frames: Partial<GifFrameInfo>[]): GifDecoder {
  return {
    width,
    height,
    numFrames: () => frames.length,
    frameInfo: (i) => ({ x: 0, y: 0, width, height, delay: 10, disposal: 0, transparent_index: null, ...frames[i] }),
    decodeAndBlitFrameRGBA: () => undefined,
  };
}

/** A 1 × 1 GIF of `count` frames of 15 bytes each: no extensions, one pixel of index 0 each. */
function tinyFrames(count: number): Uint8Array {
  const header = [...new TextEncoder().encode("GIF89a"), 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255];
  // Image descriptor at (0, 0), 1 × 1; LZW minimum code size 2; codes clear, 0, end in one block.
  const one = [0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0];
  const bytes = new Uint8Array(header.length + count * one.length + 1);
  bytes.set(header);
  for (let i = 0; i < count; i++) bytes.set(one, header.length + i * one.length);
  bytes[bytes.length - 1] = 0x3b;
  return bytes;
}

/** Every frame composed the plain way: the whole screen saved before a restore-to-previous frame. */
function wholeScreenComposition(bytes: Uint8Array): number[][] {
  const file = new GifFile(bytes);
  const buffer = new Uint8ClampedArray(file.width * file.height * 4);
  const frames = Array.from({ length: file.numFrames() }, (_, i) => file.frameInfo(i));
  const out: number[][] = [];
  let saved: Uint8ClampedArray | undefined;
  frames.forEach((f, k) => {
    const previous = frames[k - 1];
    if (previous?.disposal === 2) {
      for (let y = previous.y; y < previous.y + previous.height; y++) {
        buffer.fill(0, (y * file.width + previous.x) * 4, (y * file.width + previous.x + previous.width) * 4);
      }
    } else if (previous?.disposal === 3 && saved) buffer.set(saved);
    saved = f.disposal === 3 ? buffer.slice() : undefined;
    file.decodeAndBlitFrameRGBA(k, buffer);
    out.push([...buffer]);
  });
  return out;
}

describe("opening limits", () => {
  it.each([
    [
      "600 frames",
      makeGif(
        1,
        1,
        Array.from({ length: 600 }, () => frame()),
      ),
      undefined,
    ],
    [
      "601 frames",
      makeGif(
        1,
        1,
        Array.from({ length: 601 }, () => frame()),
      ),
      M.limits,
    ],
    [
      "601 frames, then bytes that are not read",
      Uint8Array.from([
        ...makeGif(
          1,
          1,
          Array.from({ length: 601 }, () => frame()),
        ).slice(0, -1),
        0x99,
      ]),
      M.limits,
    ],
    ["2,000 × 2,000", makeGif(2_000, 2_000, [frame()]), undefined],
    ["2,001 × 2,000", makeGif(2_001, 2_000, [frame()]), M.limits],
    ["a rect one pixel past the right edge", makeGif(4, 4, [frame({ x: 3, width: 2 })]), M.invalidFrames],
    ["a rect one pixel past the bottom edge", makeGif(4, 4, [frame({ y: 1, height: 4 })]), M.invalidFrames],
    ["a rect touching the edges", makeGif(4, 4, [frame({ x: 3, y: 3 })]), undefined],
  ])("%s", (_name, bytes, message) => {
    if (message) expect(() => player(bytes)).toThrow(message);
    else expect(() => player(bytes)).not.toThrow();
  });

  it("refuses a file of a million frames at the 601st, without a record of the rest", () => {
    const bytes = tinyFrames(1_000_000);
    const heapBefore = process.memoryUsage().heapUsed;
    expect(() => player(bytes)).toThrow(M.limits);
    // A record of every frame took over a gigabyte.
    expect(process.memoryUsage().heapUsed - heapBefore).toBeLessThan(100 * 2 ** 20);
  });

  it("limits the frame rectangles to 160,000,000 pixels in all", () => {
    const full = (n: number) =>
      describedDecoder(
        2_000,
        2_000,
        Array.from({ length: n }, () => ({})),
      );
    expect(() => new GifComposer(full(40), new Uint8Array(0))).not.toThrow();
    expect(() => new GifComposer(full(41), new Uint8Array(0))).toThrow(M.invalidFrames);
    expect(() => new GifComposer(describedDecoder(4, 4, [{ width: 0 }]), new Uint8Array(0))).toThrow(M.invalidFrames);
  });
});

describe("timing", () => {
  const bytes = makeGif(1, 1, [frame({ delay: 0 }), frame({ delay: 1 }), frame({ delay: 25 })]);
  it("counts delays under 2 cs as 0.1 s by default and literally with exact timing", () => {
    expect(player(bytes).ends.map((e) => +e.toFixed(6))).toEqual([0.1, 0.2, 0.45]);
    expect(player(bytes, true).ends.map((e) => +e.toFixed(6))).toEqual([0, 0.01, 0.26]);
    expect(player(bytes).duration).toBeCloseTo(0.45, 9);
  });

  it.each([
    [-1, 0],
    [0, 0],
    [0.05, 0],
    [0.1, 1], // exactly at a frame's end: the next frame
    [0.2, 2],
    [0.45, 2], // at the duration: the last frame
    [99, 2],
  ])("at %s s shows frame %s", (time, index) => {
    expect(player(bytes).frameAt(time)).toBe(index);
  });
});

describe("composition", () => {
  // 3 × 1 screen; palette 0 black, 1 red, 2 green, 3 blue; header background index 3.
  it("disposal 2 clears the frame's rectangle to the header background", () => {
    const bytes = makeGif(3, 1, [frame({ width: 2, pixels: [1, 1], disposal: 2 }), frame({ x: 2, pixels: [2] })], 3);
    const p = player(bytes);
    expect(p.background).toEqual(B);
    expect(pixelsAt(p, 0)).toEqual([R, R, B]);
    expect(pixelsAt(p, 1)).toEqual([B, B, G]);
  });

  it("a transparent index anywhere means no background: disposal 2 clears to transparent", () => {
    const frames = [
      frame({ width: 3, pixels: [1, 1, 1], disposal: 2 }),
      frame({ width: 3, pixels: [2, 0, 0], transparent: 0 }),
    ];
    const p = player(makeGif(3, 1, frames, 3));
    expect(p.background).toBeUndefined();
    expect(pixelsAt(p, 1)).toEqual([G, CLEAR, CLEAR]);
  });

  it("transparent pixels leave what lies underneath", () => {
    const frames = [frame({ width: 3, pixels: [1, 1, 1] }), frame({ width: 3, pixels: [2, 0, 3], transparent: 0 })];
    expect(pixelsAt(player(makeGif(3, 1, frames)), 1)).toEqual([G, R, B]);
  });

  it("disposal 3 restores the picture from before the frame", () => {
    const frames = [
      frame({ width: 3, pixels: [1, 1, 1] }),
      frame({ pixels: [2], disposal: 3 }),
      frame({ x: 1, pixels: [3] }),
    ];
    expect(pixelsAt(player(makeGif(3, 1, frames)), 2)).toEqual([R, B, R]);
  });

  it("ignores a background index outside the global table", () => {
    expect(player(makeGif(1, 1, [frame()], 9)).background).toBeUndefined();
  });

  it("restores only a frame's rectangle, with the same pixels as restoring the whole screen", () => {
    // Rectangles at every kind of offset on a 5 × 4 screen, all four disposals, some transparent.
    const rects = [
      [0, 0, 5, 4, 0],
      [1, 1, 3, 2, 3],
      [2, 0, 3, 3, 2],
      [0, 2, 2, 2, 3],
      [4, 3, 1, 1, 3],
      [1, 0, 4, 4, 1],
      [0, 1, 5, 2, 3],
      [3, 1, 2, 3, 2],
      [0, 0, 2, 1, 3],
      [2, 2, 3, 2, 0],
    ];
    const frames = rects.map(([x, y, width, height, disposal], i) =>
      frame({
        x,
        y,
        width,
        height,
        disposal,
        pixels: Array.from({ length: width * height }, (_, p) => (p + i) % 4),
        transparent: i % 3 === 1 ? 0 : undefined,
      }),
    );
    const bytes = makeGif(5, 4, frames);
    const composed = player(bytes);
    const wholeScreen = wholeScreenComposition(bytes);
    for (let k = 0; k < frames.length; k++) expect([...composed.compose(k)], `frame ${k}`).toEqual(wholeScreen[k]);
    expect([...composed.compose(4)]).toEqual(wholeScreen[4]);
  });

  it("drawing frame 5 and then frame 2 equals frame 2 on a fresh player", () => {
    const frames = [
      frame({ width: 3, pixels: [1, 2, 3], disposal: 1 }),
      frame({ pixels: [3], disposal: 3 }),
      frame({ x: 1, pixels: [1], disposal: 2 }),
      frame({ x: 2, pixels: [0], transparent: 0, disposal: 2 }),
      frame({ width: 2, pixels: [2, 2], disposal: 3 }),
      frame({ x: 1, width: 2, pixels: [3, 1] }),
    ];
    const bytes = makeGif(3, 1, frames);
    const rewound = player(bytes);
    pixelsAt(rewound, 5);
    expect(pixelsAt(rewound, 2)).toEqual(pixelsAt(player(bytes), 2));
  });
});
