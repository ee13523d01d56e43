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
    ["2,000 × 2,000", makeGif(2_000, 2_000, [frame()]), undefined],
    ["2,001 × 2,000", makeGif(2_001, 2_000, [frame()]), M.limits],
    ["a rect one pixel past the right edge", makeGif(4, 4, [frame({ x: 3, width: 2 })]), M.invalidFrames],
    ["a rect one pixel past the bottom edge", makeGif(4, 4, [frame({ y: 1, height: 4 })]), M.invalidFrames],
    ["a rect touching the edges", makeGif(4, 4, [frame({ x: 3, y: 3 })]), undefined],
  ])("%s", (_name, bytes, message) => {
    if (message) expect(() => player(bytes)).toThrow(message);
    else expect(() => player(bytes)).not.toThrow();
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
