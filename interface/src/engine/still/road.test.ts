import { unzipSync } from "fflate";
import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { createIconRoad } from "../ico";
import { ENGINE_MESSAGES } from "../messages";
import { SEQUENCE_BYTE_LIMIT, SEQUENCE_MESSAGES } from "../sequence";
import { createStillRoad } from "./road";

const video = (extra: Partial<MediaItem> = {}) =>
  ({
    kind: "video",
    inputFormat: "WebM",
    duration: 10,
    width: 640,
    height: 360,
    cursor: 1.25,
    frameRate: 30,
    ...extra,
  }) as MediaItem;
const settings = (extra: Partial<ItemSettings>) => ({ format: "png", start: 0, end: 10, ...extra }) as ItemSettings;

/** Roads over stand-ins: a "canvas" remembers what it was rendered for, an encode gives `bytes` bytes. */
function roads(bytes = (_k: number) => 10) {
  const rendered: { time: number; iconSizes?: number[] }[] = [];
  let k = 0;
  const deps = {
    render: vi.fn(async (_item: unknown, s: ItemSettings, time: number) => {
      rendered.push({ time, iconSizes: s.iconSizes });
      return { width: 1, height: 1 } as HTMLCanvasElement;
    }),
    encode: vi.fn(
      async (_c: unknown, format: string) => new Blob([new Uint8Array(bytes(k++))], { type: `image/${format}` }),
    ),
    ico: vi.fn(async (sizes: readonly number[], render: (size: number) => unknown) => {
      for (const size of sizes) await render(size);
      return new Blob([new Uint8Array(3)], { type: "image/vnd.microsoft.icon" });
    }),
  };
  return { exportIcon: createIconRoad(deps as never), exportImage: createStillRoad(deps as never), deps, rendered };
}

async function failure(promise: Promise<unknown>) {
  return promise.then(
    () => "resolved",
    (error: Error) => `${error.name}: ${error.message}`,
  );
}

describe("icon road", () => {
  it("renders every size ascending at the still-frame time of a video", async () => {
    const { exportIcon, rendered } = roads();
    const result = await exportIcon(video(), settings({ format: "ico", iconSizes: [256, 16, 48, 16] }), () => {});
    expect(rendered).toEqual([16, 48, 256].map((size) => ({ time: 1.25, iconSizes: [size] })));
    expect(result.bytes).toBe(3);
  });

  it("an image item takes time 0", async () => {
    const { exportIcon, rendered } = roads();
    await exportIcon(
      { ...video(), kind: "image", duration: 0 } as MediaItem,
      settings({ format: "ico", iconSizes: [32] }),
      () => {},
    );
    expect(rendered).toEqual([{ time: 0, iconSizes: [32] }]);
  });
});

describe("single still", () => {
  it("encodes the frame at the still-frame time with the encoder quality and lossless flag", async () => {
    const { exportImage, deps, rendered } = roads();
    const result = await exportImage(
      video(),
      settings({ format: "webp", quality: 60, webpLossless: true, framePosition: "time", frameTime: 4 }),
      () => {},
    );
    expect(rendered).toEqual([{ time: 4, iconSizes: undefined }]);
    expect(deps.encode.mock.calls[0].slice(1, 4)).toEqual(["webp", 0.6, true]);
    expect(result.blob?.type).toBe("image/webp");
  });

  it("a frame time at the duration fails", async () => {
    const { exportImage } = roads();
    expect(await failure(exportImage(video(), settings({ framePosition: "time", frameTime: 10 }), () => {}))).toBe(
      `Error: ${ENGINE_MESSAGES.frameTimeInvalid}`,
    );
  });
});

describe("image sequence", () => {
  const sequence = (extra: Partial<ItemSettings> = {}) =>
    settings({ imageMode: "sequence", sequenceFps: 2, start: 1, end: 3, ...extra });

  it("stores the frames in order under their exact names and reports progress", async () => {
    const { exportImage } = roads();
    const progress: number[] = [];
    const result = await exportImage(video(), sequence(), (p) => progress.push(p));
    expect(result.blob?.type).toBe("application/zip");
    const entries = unzipSync(new Uint8Array(await result.blob!.arrayBuffer()));
    expect(Object.keys(entries)).toEqual([
      "frame-0001-1-000s.png",
      "frame-0002-1-500s.png",
      "frame-0003-2-000s.png",
      "frame-0004-2-500s.png",
    ]);
    expect(progress).toEqual([0.25, 0.5, 0.75, 1]);
    expect(result.bytes).toBe(result.blob!.size);
  });

  it("60 frames pass, 61 fail with the frame-count sentence before anything is drawn", async () => {
    const ok = roads();
    await ok.exportImage(video(), sequence({ sequenceFps: 30, start: 0, end: 2 }), () => {});
    expect(ok.rendered).toHaveLength(60);
    const over = roads();
    expect(await failure(over.exportImage(video(), sequence({ sequenceFps: 30, start: 0, end: 2.01 }), () => {}))).toBe(
      `Error: ${SEQUENCE_MESSAGES.sequenceTooManyFrames}`,
    );
    expect(over.rendered).toHaveLength(0);
  });

  it("fails on the frame whose bytes pass 100 MiB in total", async () => {
    const half = SEQUENCE_BYTE_LIMIT / 2;
    const { exportImage, rendered } = roads((k) => (k < 2 ? half : 1)); // frames 0 and 1 reach the limit exactly
    expect(await failure(exportImage(video(), sequence(), () => {}))).toBe(
      `Error: ${SEQUENCE_MESSAGES.sequenceTooLarge}`,
    );
    expect(rendered).toHaveLength(3);
  });

  it("a cancel ends before the next frame with AbortError: Cancelled", async () => {
    const controller = new AbortController();
    const { exportImage, rendered } = roads();
    const outcome = failure(exportImage(video(), sequence(), (p) => p >= 0.5 && controller.abort(), controller.signal));
    expect(await outcome).toBe("AbortError: Cancelled");
    expect(rendered).toHaveLength(2);
  });

  it("a native source is refused", async () => {
    const { exportImage } = roads();
    expect(await failure(exportImage(video({ sourceId: "n1" }), sequence(), () => {}))).toBe(
      `Error: ${SEQUENCE_MESSAGES.nativeSequence}`,
    );
  });
});
