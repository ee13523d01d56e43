// WebP encodes running at once in the real window, as a size test's quality ladder runs them:
// seven 12-megapixel encodes in seven image-codec workers, round after round. WebKitGTK 2.50's
// JavaScriptCore stopped one of its encoders with "RuntimeError: Out of bounds memory access" in
// about one round in fourteen (16 of 220), so forty rounds met it 19 times in 20; every encode
// must now answer a file, smaller down the ladder.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { startApp, type App } from "./harness";
import { loadStillChecks, stillChecksScript } from "./still-bundle";

const ROUNDS = 40;
const LADDER = [95, 85, 75, 60, 45, 25, 1];

let app: App;
let dir: string;

beforeAll(async () => {
  // A seeded fractal plasma has photo-like detail everywhere, so every encode works hard.
  dir = mkdtempSync(join(tmpdir(), "vantrel-parallel-"));
  const jpeg = join(dir, "photo.jpg");
  execFileSync("convert", [
    "-seed",
    "7",
    "-size",
    "4000x3000",
    "plasma:fractal",
    "-quality",
    "90",
    jpeg,
  ]);
  const script = await stillChecksScript(
    "src/workers/image-codec/testing/parallel-checks.ts",
  );
  app = await startApp();
  await loadStillChecks(app, script, "vantrelParallelChecks");
  const held = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     vantrelParallelChecks.holdPhoto(arguments[0]).then(done, (e) => done(String(e)));`,
    [readFileSync(jpeg).toString("base64")],
  );
  expect(held).toEqual({ width: 4000, height: 3000 });
}, 180_000);

afterAll(async () => {
  await app?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

it("seven 12 MP WebP encodes at once, forty rounds: every encode answers a file", async () => {
  for (let round = 0; round < ROUNDS; round++) {
    // One script call per round: the driver ends a script after 30 s.
    const { results } = await app.executeAsync<{
      results: { bytes?: number; failed?: string }[];
    }>(
      `const done = arguments[arguments.length - 1];
       vantrelParallelChecks.encodeAtOnce("webp", arguments[0]).then(done, (e) => done({ results: [{ failed: String(e) }] }));`,
      [LADDER],
    );
    expect({
      round,
      failed: results.map((result) => result.failed).filter(Boolean),
    }).toEqual({ round, failed: [] });
    const sizes = results.map((result) => result.bytes!);
    expect(sizes).toEqual([...sizes].sort((a, b) => b - a));
  }
}, 900_000);
