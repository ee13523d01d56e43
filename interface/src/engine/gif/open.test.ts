import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { inProcessGifWorkers } from "../../workers/gif/client/in-process";
import { makeGif, type TestFrame } from "../../workers/gif/shared/test-gif";
import { GIF_MESSAGES as M } from "./messages";
import { openGif, openUnsharedGif, releaseGif } from "./open";

const frame = (t: Partial<TestFrame> = {}): TestFrame => ({ width: 1, height: 1, ...t });
const blob = (bytes: Uint8Array | number[]) => new Blob([new Uint8Array(bytes) as BlobPart], { type: "image/gif" });
const hex = (text: string) => Uint8Array.from(text.match(/../g)!.map((h) => parseInt(h, 16)));

/** Full-screen frames without pixel data (a clear code, then the end code), each disposed to the background. */
function emptyFrames(width: number, height: number, count: number): Uint8Array {
  const le = (n: number) => [n & 255, n >> 8];
  const bytes = [
    ...new TextEncoder().encode("GIF89a"),
    ...le(width),
    ...le(height),
    0x80,
    0,
    0,
    0,
    0,
    0,
    255,
    255,
    255,
  ];
  for (let i = 0; i < count; i++) {
    bytes.push(0x21, 0xf9, 4, 2 << 2, 10, 0, 0, 0);
    bytes.push(0x2c, 0, 0, 0, 0, ...le(width), ...le(height), 0, 2, 1, 0x2c, 0);
  }
  bytes.push(0x3b);
  return Uint8Array.from(bytes);
}

const G = [0, 255, 0, 255];
const R = [255, 0, 0, 255];

class FakeImageData {
  constructor(
    readonly data: Uint8ClampedArray,
    readonly width: number,
    readonly height: number,
  ) {}
}
beforeAll(() => vi.stubGlobal("ImageData", FakeImageData));
afterAll(() => vi.unstubAllGlobals());

function canvas() {
  const put = vi.fn();
  return { width: 300, height: 150, put, getContext: () => ({ putImageData: put }) } as unknown as HTMLCanvasElement & {
    put: ReturnType<typeof vi.fn>;
  };
}

describe("openGif", () => {
  it("gives one player per Blob and timing mode, also while the first is pending", async () => {
    const workers = inProcessGifWorkers();
    const gif = () => blob(makeGif(2, 2, [{ width: 2, height: 2 }]));
    const source = gif();
    const first = openGif(source, false, workers);
    expect(openGif(source, false, workers)).toBe(first);
    const exact = openGif(source, true, workers);
    expect(exact).not.toBe(first);
    expect(await openGif(source, true, workers)).toBe(await exact);
    expect(await first).not.toBe(await exact);
    expect(await openGif(gif(), false, workers)).not.toBe(await first);
    expect(workers.made).toHaveLength(3);
  });

  it("keeps a failure cached and ends the worker of a file it cannot open", async () => {
    const workers = inProcessGifWorkers();
    const source = blob(
      makeGif(
        1,
        1,
        Array.from({ length: 601 }, () => frame()),
      ),
    );
    const failed = openGif(source, false, workers);
    await expect(failed).rejects.toThrow(M.limits);
    expect(openGif(source, false, workers)).toBe(failed);
    expect(workers.made.map((w) => w.terminated)).toEqual([true]);
  });

  it("keeps a shared player until the file is released, then opens the file afresh", async () => {
    const workers = inProcessGifWorkers();
    const source = blob(makeGif(1, 1, [frame({ pixels: [2] })]));
    const shared = await openGif(source, false, workers);
    const exact = await openGif(source, true, workers);
    // A one-off reader of the same file owns its player: closing it leaves the shared ones alone.
    (await openUnsharedGif(source, true, workers)).close();
    await shared.draw(canvas(), 0);
    expect(workers.made.map((w) => w.terminated)).toEqual([false, false, true]);

    await releaseGif(source);
    expect(workers.made.map((w) => w.terminated)).toEqual([true, true, true]);
    await expect(exact.draw(canvas(), 0)).rejects.toThrow("Cancelled");
    const reopened = await openGif(source, false, workers);
    expect(reopened).not.toBe(shared);
    const c = canvas();
    await reopened.draw(c, 0);
    expect([...c.put.mock.calls[0][0].data]).toEqual(G);
  });

  it("releases a file that never opened, or was never opened, without a failure", async () => {
    const workers = inProcessGifWorkers();
    const broken = blob(new TextEncoder().encode("not a gif"));
    await openGif(broken, false, workers).catch(() => undefined);
    await expect(releaseGif(broken)).resolves.toBeUndefined();
    await expect(releaseGif(blob(makeGif(1, 1, [frame()])))).resolves.toBeUndefined();
  });

  // Damaged files end quickly with the module's own sentences: never a TypeError, never a hang.
  const truncatedAfterExtension = makeGif(2, 2, [frame()]).slice(0, 13 + 12 + 2); // cut right after "21 F9"
  it.each([
    [
      "an LZW code that points at itself",
      hex(
        "47494638396104000400800000000000ffffff2c0000000004000400000206ffffff7f0000002c00000000010001000002024401003b",
      ),
      M.cannotDecode,
    ],
    ["no GIF header", new TextEncoder().encode("not a gif"), M.cannotDecode],
    ["cut after an extension introducer", makeGif(2, 2, [frame()]).slice(0, 13 + 12 + 1), M.cannotDecode],
    ["cut inside a graphic control block", truncatedAfterExtension, M.cannotDecode],
    ["an unknown block", Uint8Array.from([...makeGif(1, 1, [frame()]).slice(0, -1), 0x99]), M.cannotDecode],
    ["no frames", Uint8Array.from([...makeGif(1, 1, []).slice(0, -1), 0x3b]), M.noFrames],
    ["only a header", makeGif(1, 1, [frame()]).slice(0, 10), M.cannotDecode],
  ])("%s", async (_name, bytes, message) => {
    const started = Date.now();
    const outcome = await openGif(blob(bytes), false, inProcessGifWorkers())
      .then((player) => player.draw(canvas(), 0))
      .then(
        () => "drawn",
        (error: Error) => error.message,
      );
    expect(outcome).toBe(message);
    expect(Date.now() - started).toBeLessThan(1_000);
  });
});

describe("draw", () => {
  it("resizes the canvas, puts the frame, and skips a repeated draw of the same frame", async () => {
    const p = await openGif(
      blob(makeGif(2, 1, [frame({ width: 2, pixels: [1, 1] }), frame({ pixels: [2] })])),
      false,
      inProcessGifWorkers(),
    );
    const c = canvas();
    expect(await p.draw(c, 0)).toBe(c);
    expect([c.width, c.height]).toEqual([2, 1]);
    await p.draw(c, 0.05);
    expect(c.put).toHaveBeenCalledTimes(1);
    await p.draw(c, 0.15);
    expect(c.put).toHaveBeenCalledTimes(2);
    expect([...c.put.mock.calls[1][0].data]).toEqual([...G, ...R]);
  });

  it("each canvas remembers its own frame while they share one player", async () => {
    const p = await openGif(
      blob(makeGif(1, 1, [frame({ pixels: [1] }), frame({ pixels: [2] })])),
      false,
      inProcessGifWorkers(),
    );
    const a = canvas();
    const b = canvas();
    await p.draw(a, 0.15);
    await p.draw(b, 0);
    await p.draw(a, 0.15);
    expect(a.put).toHaveBeenCalledTimes(1);
    expect(b.put).toHaveBeenCalledTimes(1);
  });

  // Playback redraws its own canvas and drops a stale frame; a road drawing the same file on a
  // canvas of its own (an export while the preview plays) must not lose its frame to it.
  it.each([
    ["the same canvas supersedes the older one, which fails as cancelled", true, "AbortError: Cancelled"],
    ["another canvas waits its turn", false, "drawn"],
  ])("a newer draw on %s", async (_, sameCanvas, olderOutcome) => {
    const p = await openGif(blob(emptyFrames(2_000, 2_000, 40)), false, inProcessGifWorkers());
    const first = canvas();
    const older = p.draw(first, p.duration).then(
      () => "drawn",
      (e: Error) => `${e.name}: ${e.message}`,
    );
    await new Promise((resolve) => setTimeout(resolve, 5));
    const newer = sameCanvas ? first : canvas();
    await p.draw(newer, 0);
    expect(await older).toBe(olderOutcome);
    expect(newer.put).toHaveBeenCalledTimes(1);
  });

  it("gives way between frames: a slow legal file is composed in slices", async () => {
    // 40 empty 2,000 × 2,000 frames with disposal 2: each frame clears 4 megapixels first.
    const p = await openGif(blob(emptyFrames(2_000, 2_000, 40)), false, inProcessGifWorkers());
    let ticks = 0;
    const timer = setInterval(() => ticks++, 0);
    await p.draw(canvas(), p.duration);
    clearInterval(timer);
    expect(ticks).toBeGreaterThan(1);
  });
});
