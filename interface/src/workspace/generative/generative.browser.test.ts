// The upload of a generative edit in a real web engine, against a small image-edit service that
// this test runs on the loopback address: the pictures really drawn, scaled and encoded, the
// multipart form really sent, and the service's limit answers.
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

interface Upload {
  fields: string[];
  filename: string;
  width: number;
  height: number;
  prompt: string;
  mode: string;
}

let page: Page;
let server: Server;
let service: string;
/** Statuses the service answers the next uploads with (200 when none is left). */
let answers: number[] = [];
let uploads: Upload[] = [];

const pngSize = (bytes: Uint8Array) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  return { width: view.getUint32(16), height: view.getUint32(20) };
};

beforeAll(async () => {
  server = createServer(async (request, response) => {
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.setHeader("Access-Control-Expose-Headers", "X-Vantrel-Provider");
    if (request.method === "GET") {
      response.setHeader("Content-Type", "application/json");
      response.end(JSON.stringify({ mode: "demo" }));
      return;
    }
    const chunks: Buffer[] = [];
    for await (const chunk of request) chunks.push(chunk as Buffer);
    const form = await new Request("http://service/", {
      method: "POST",
      headers: { "content-type": request.headers["content-type"] ?? "" },
      body: Buffer.concat(chunks),
    }).formData();
    const image = form.get("image") as File;
    const bytes = new Uint8Array(await image.arrayBuffer());
    uploads.push({
      fields: [...form.keys()],
      filename: image.name,
      ...pngSize(bytes),
      prompt: String(form.get("prompt")),
      mode: String(form.get("mode")),
    });
    const status = answers.shift() ?? 200;
    response.statusCode = status;
    response.setHeader("X-Vantrel-Provider", "loopback test service");
    if (status !== 200) {
      response.end();
      return;
    }
    response.setHeader("Content-Type", "image/png");
    response.end(bytes);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no port");
  service = `http://127.0.0.1:${address.port}`;
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
  await new Promise((resolve) => server?.close(resolve));
});

beforeEach(() => {
  answers = [];
  uploads = [];
});

// Runs in the page: offers the edit for images of the given sizes, confirms it, and reports.
// `stopWhenPaused` presses "Stop remaining edits" as soon as the run pauses for the limit.
const runEdits = `async ({ service, sizes, stopWhenPaused }) => {
  const run = await import("/src/workspace/generative/generative-run.ts");
  const roads = await import("/src/workspace/generative/engine-roads.ts");
  const sources = [];
  for (const [i, [width, height]] of sizes.entries()) {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    context.fillStyle = "#3a7bd5";
    context.fillRect(0, 0, width, height);
    context.fillStyle = "#f5a623";
    context.fillRect(0, 0, width / 2, height / 2);
    const file = new File([await canvas.convertToBlob({ type: "image/png" })], "photo-" + (i + 1) + ".png", { type: "image/png" });
    sources.push({ name: file.name, kind: "image", inputFormat: "PNG", file, width, height, duration: 0 });
  }
  // Every status the run sets, seen as it is set: a status as short as one loopback upload can
  // come and go between two looks at the state on a busy machine.
  const statuses = [];
  const state = new Proxy(run.initialGenerativeState(), {
    set(target, key, value) {
      if (key === "status" && value && !statuses.includes(value)) statuses.push(value);
      target[key] = value;
      return true;
    },
  });
  const previews = [];
  const problems = [];
  const log = [];
  const host = {
    fetch: (path, init) => fetch(service + path, init),
    uploadPicture: roads.uploadPicture,
    imageSize: roads.imageSize,
    log: (place, detail) => log.push(place + " · " + detail),
    setPlace: () => {},
    formatCount: (n) => n.toLocaleString("en-US"),
    scopeKey: () => "scope",
    blocked: () => state.busy,
    previewCount: () => previews.length,
    appendPreview: (p) => previews.push([p.file.name, p.file.type, p.file.size > 0]),
    addProblem: (p) => problems.push(p),
    announce: () => {},
    objectUrl: (file) => URL.createObjectURL(file),
    // The minute's pause after a 429, shortened to a quarter of a second.
    timers: { setTimeout: (fn, ms) => setTimeout(fn, ms === run.LIMIT_PAUSE_MS ? 250 : ms), clearTimeout: (t) => clearTimeout(t) },
  };
  const edits = run.createGenerativeEdits(state, host);
  await edits.offer(sources, "Replace the sky with a sunset.", "This edit needs a cloud image model.", sources.length > 1);
  const offered = { mode: state.offer.mode, error: state.offer.error ?? null };
  const running = edits.run();
  for (let i = 0; i < 400 && state.running; i++) {
    if (stopWhenPaused && state.status.startsWith("Paused")) edits.stopRemaining();
    await new Promise((r) => setTimeout(r, 10));
  }
  await running;
  return { offered, previews, problems, message: state.message, statuses, log };
}`;

const edit = (sizes: number[][], stopWhenPaused = false) =>
  page.evaluate(`(${runEdits})(${JSON.stringify({ service, sizes, stopWhenPaused })})`) as Promise<any>;

describe("generative uploads in the web engine", () => {
  it("uploads a 4,000 × 3,000 image as 1,536 × 1,152 and a 1,000 × 800 one at its own size", async () => {
    const result = await edit([
      [4000, 3000],
      [1000, 800],
    ]);
    expect(result.offered).toEqual({ mode: "demo", error: null });
    expect(uploads).toEqual([
      {
        fields: ["image", "prompt", "confirmed", "mode"],
        filename: "source.png",
        width: 1536,
        height: 1152,
        prompt: "Replace the sky with a sunset.",
        mode: "demo",
      },
      expect.objectContaining({ width: 1000, height: 800 }),
    ]);
    expect(result.previews).toEqual([
      ["photo-1-demo.png", "image/png", true],
      ["photo-2-demo.png", "image/png", true],
    ]);
    expect(result.message).toBe("Grayscale demo · 2 of 2 ready");
    expect(result.log).toContainEqual(
      expect.stringMatching(/^On device · Received a 1536 × 1152 PNG preview \([\d,]+ bytes\)\.$/),
    );
    expect(
      result.log.some((l: string) =>
        /^AI API · OpenAI · loopback test service · photo-1\.png\. Returned an edited PNG\. Token usage unavailable\.$/.test(
          l,
        ),
      ),
    ).toBe(true);
  });

  it("retries once after the pause for a 429 on a batch and makes a second 429 a problem", async () => {
    answers = [429, 200, 429, 429];
    const result = await edit([
      [200, 100],
      [200, 100],
    ]);
    expect(uploads).toHaveLength(4);
    expect(result.statuses).toEqual([
      "Editing image 1 of 2…",
      "Paused for the local server limit. Resuming in about a minute…",
      "Editing image 2 of 2…",
    ]);
    expect(result.previews).toHaveLength(1);
    expect(result.problems).toEqual([
      { name: "photo-2.png", message: "The local editing server has reached its request limit." },
    ]);
    expect(result.message).toBe("Grayscale demo · 1 of 2 ready");
  });

  it("ends the run when the stop button is pressed during the pause and counts the images never sent", async () => {
    answers = [200, 429];
    const result = await edit(
      [
        [200, 100],
        [200, 100],
        [200, 100],
      ],
      true,
    );
    expect(uploads).toHaveLength(2);
    expect(result.message).toBe("Grayscale demo · 1 of 3 ready · 2 stopped before submission");
  });
});
