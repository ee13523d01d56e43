// Still images in the real window: the engine's canvas encoders, the embedded WebP and AVIF codec
// modules in their worker, icon files and image-sequence archives (WebKitGTK has no
// ImageDecoder and its canvas cannot encode WebP, so these take the worker roads).
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { repoRoot, startApp, type App } from "./harness";
import { loadStillChecks, stillChecksScript } from "./still-bundle";

let app: App;
let worker: string;

beforeAll(async () => {
  const script = await stillChecksScript();
  app = await startApp();
  worker = await loadStillChecks(app, script);
});

afterAll(async () => {
  await app?.stop();
});

function run<T>(call: string, args: unknown[] = []): Promise<T> {
  return app.executeAsync<T>(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     (async () => ${call})().then(done, (e) => done({ failed: String(e) }));`,
    args,
  );
}

type Trip = {
  type: string;
  sniffed: string;
  width: number;
  height: number;
  identical: boolean;
  meanDiff: number;
  corner: number[];
};
const trip = (format: string, quality: number, lossless = false, viaWorker = false) =>
  run<Trip>(`vantrelStillChecks.roundTrip(args[0], args[1], args[2], args[3])`, [format, quality, lossless, viaWorker]);

describe("still images in the real window", () => {
  it("finds the embedded image-codec worker", () => {
    expect(worker).toMatch(/^\/assets\/worker-[\w-]+\.js$/);
  });

  it("PNG keeps every pixel", async () => {
    expect(await trip("png", 0.9)).toMatchObject({
      type: "image/png",
      sniffed: "png",
      width: 64,
      height: 48,
      identical: true,
    });
  });

  it("JPEG flattens transparency onto white", async () => {
    const r = await trip("jpg", 0.8);
    expect(r).toMatchObject({ type: "image/jpeg", sniffed: "jpg", width: 64, height: 48 });
    expect(Math.min(...r.corner)).toBeGreaterThan(240);
    expect(r.meanDiff).toBeLessThan(6);
  });

  it("JPEG from the canvas JPEG worker has the export encoder's bytes at every quality", async () => {
    // Engine qualities of settings quality 1, 45, 75 and 100.
    const steps = await run<{ quality: number; same: boolean; bytes: number }[]>(
      `vantrelStillChecks.jpegWorkerBytes(args[0])`,
      [[0.208, 0.56, 0.8, 1]],
    );
    expect(steps.map(({ quality, same }) => ({ quality, same }))).toEqual(
      [0.208, 0.56, 0.8, 1].map((quality) => ({ quality, same: true })),
    );
    expect(new Set(steps.map((step) => step.bytes)).size).toBe(4);
  });

  it("lossless WebP keeps every pixel, decoded by the worker and by the engine", async () => {
    expect(await trip("webp", 0.01, true, true)).toMatchObject({
      type: "image/webp",
      sniffed: "webp",
      identical: true,
    });
    expect(await trip("webp", 0.01, true, false)).toMatchObject({ type: "image/webp", identical: true });
  });

  it("lossy WebP and AVIF stay close to the source", async () => {
    const webp = await trip("webp", 0.75, false, true);
    expect(webp).toMatchObject({ type: "image/webp", sniffed: "webp", width: 64, height: 48 });
    expect(webp.meanDiff).toBeLessThan(6);
    const avif = await trip("avif", 0.6, false, true);
    expect(avif).toMatchObject({ type: "image/avif", sniffed: "avif", width: 64, height: 48 });
    expect(avif.meanDiff).toBeLessThan(8);
  });

  it("a large opaque AVIF is one coded picture of its size for libavif and ImageMagick", async () => {
    type Encoded = { type: string; avif: string; png: string; failed?: string };
    const r = await run<Encoded>(`vantrelStillChecks.largeAvif(args[0], args[1])`, [2400, 1600]);
    expect(r.failed).toBeUndefined();
    expect(r.type).toBe("image/avif");
    const dir = mkdtempSync(join(tmpdir(), "vantrel-large-avif-"));
    try {
      const [avif, png, decoded] = ["out.avif", "source.png", "decoded.png"].map((name) => join(dir, name));
      writeFileSync(avif, Buffer.from(r.avif, "base64"));
      writeFileSync(png, Buffer.from(r.png, "base64"));
      // One AV1 picture, not an image grid (which ffmpeg before version 7 cannot read).
      expect(readFileSync(avif).includes("grid")).toBe(false);
      expect(execFileSync("identify", ["-format", "%w×%h", avif]).toString()).toBe("2400×1600");
      execFileSync("avifdec", [avif, decoded], { stdio: "ignore" });
      // Mean absolute error as a fraction of full scale (compare writes it on standard error and
      // exits with 1 when the pictures differ at all).
      const compared = spawnSync("compare", ["-metric", "MAE", png, decoded, "null:"]).stderr.toString();
      const error = /\(([\d.e-]+)\)/.exec(compared)?.[1];
      expect(Number(error)).toBeLessThan(0.01);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it("WebP and AVIF stills load with their size, by the engine or by the codec worker", async () => {
    for (const format of ["webp", "avif"]) {
      const r = await run<{ width: number; height: number; preview: string }>(
        `vantrelStillChecks.loadEncoded(args[0])`,
        [format],
      );
      expect({ format, ...r, preview: ["blob:", "data:"].includes(r.preview) }).toEqual({
        format,
        width: 320,
        height: 200,
        preview: true,
      });
    }
  });

  it("a lossy WebP decodes to the same pixels in the engine and in the worker", async () => {
    expect(await run<Trip>(`vantrelStillChecks.lossyWebpDecoders()`)).toMatchObject({
      width: 64,
      height: 48,
      identical: true,
    });
  });

  it("an icon reads back its 256-pixel image", async () => {
    const r = await run<Record<string, unknown>>(`vantrelStillChecks.icoRoundTrip()`);
    expect(r).toMatchObject({
      type: "image/vnd.microsoft.icon",
      pngType: "image/png",
      width: 256,
      height: 256,
      identical: true,
    });
  });

  it("an image sequence of a video is a ZIP with the exact entry names", async () => {
    const clip = readFileSync(`${repoRoot}/interface/test/fixtures/vp9-opus.webm`).toString("base64");
    const r = await run<Record<string, unknown>>(`vantrelStillChecks.sequence(args[0])`, [clip]);
    expect(r).toEqual({
      type: "application/zip",
      names: ["frame-0001-0-000s.png", "frame-0002-0-250s.png", "frame-0003-0-500s.png", "frame-0004-0-750s.png"],
      size: [160, 90],
    });
  });
});
