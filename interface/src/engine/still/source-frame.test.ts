import { beforeEach, describe, expect, it, vi } from "vitest";

// A video track as the toolkit gives it for a file whose size is known only asynchronously: the
// old synchronous getters refuse, the asynchronous calls answer.
const track = {
  get displayWidth(): number {
    throw new Error("'displayWidth' is deprecated and not available synchronously for this track.");
  },
  get displayHeight(): number {
    throw new Error("'displayHeight' is deprecated and not available synchronously for this track.");
  },
  getDisplayWidth: async () => 320,
  getDisplayHeight: async () => 180,
  getFirstTimestamp: async () => 0,
};
const drawn: { width: number; height: number }[] = [];

vi.mock("mediabunny", () => ({
  ALL_FORMATS: [],
  BlobSource: class {},
  Input: class {
    getPrimaryVideoTrack = async () => track;
    computeDuration = async () => 5;
    dispose() {}
  },
  VideoSampleSink: class {
    getSample = async () => ({ draw: () => {}, close: () => {} });
  },
}));

vi.mock("./canvas", () => ({
  createCanvas: (width: number, height: number) => {
    drawn.push({ width, height });
    return { width, height };
  },
  context2d: () => ({}),
  releaseCanvas: () => {},
  scaleToCanvas: (_picture: unknown, width: number, height: number) => ({ width, height }),
}));

const { renderSourceFrame } = await import("./source-frame");

describe("renderSourceFrame of a video", () => {
  beforeEach(() => {
    drawn.length = 0;
  });

  it("draws the frame at the track's display size, read through the asynchronous calls", async () => {
    const item = { kind: "video", inputFormat: "MP4", file: new Blob(), width: 320, height: 180, duration: 5 } as const;
    const canvas = await renderSourceFrame(item as never, 1);
    expect(drawn).toEqual([{ width: 320, height: 180 }]);
    expect(canvas).toMatchObject({ width: 320, height: 180 });
  });
});
