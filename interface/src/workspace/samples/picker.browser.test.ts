// The sample picker's loader in a real web engine, through the bounded download: the built
// sample media from the page's own origin, and a small sample service on the loopback address
// for the answers the page's origin does not give (a generic type, a sample that never comes).
import { readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;
let server: Server;
let service: string;
const requests: string[] = [];

beforeAll(async () => {
  server = createServer((request, response) => {
    requests.push(request.url ?? "");
    response.setHeader("Access-Control-Allow-Origin", "*");
    if (request.url === "/fixtures/flower.mp4") {
      // Never answers: the sample's time-out ends it.
      return;
    }
    // The built sample, under a generic binary type.
    const name = (request.url ?? "").replace(/^\/fixtures\//, "").replace(/[^\w.-]/g, "");
    response.setHeader("Content-Type", "application/octet-stream");
    response.end(readFileSync(new URL(`../../../public/fixtures/${name}`, import.meta.url)));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("no port");
  service = `http://127.0.0.1:${address.port}/`;
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
  server?.closeAllConnections();
  await new Promise((resolve) => server?.close(resolve));
});

// Runs in the page: adds one sample to a workspace that already holds `held` bytes.
const addSample = `async ({ id, held, base, timeoutMs }) => {
  const { loadSample } = await import("/src/workspace/samples/load-sample.ts");
  const { downloadLinkedMedia } = await import("/src/workspace/add/linked-media.ts");
  const { addSampleFile } = await import("/src/workspace/add/add-samples.ts");
  const { windowAddRoads } = await import("/src/workspace/add/window-roads.ts");
  const { initialWorkspaceState } = await import("/src/workspace/state.ts");
  const { newItem, stillSettings } = await import("/src/model/defaults.ts");
  const state = initialWorkspaceState();
  if (held > 0) {
    // A sparse stand-in for the files already held: only its size counts.
    const file = new File([new Uint8Array(held)], "held.png", { type: "image/png" });
    state.queue.push(newItem({ id: "held", name: "held.png", file, kind: "image", inputFormat: "PNG", width: 1, height: 1, duration: 0, audio: false, settings: stillSettings("png", 1) }));
  }
  // Counts the requests the page makes while the sample is added.
  const pageFetch = window.fetch;
  let requests = 0;
  window.fetch = (...args) => (requests++, pageFetch(...args));
  const roads = { download: downloadLinkedMedia, base: base ?? location.href, timeout: timeoutMs ? () => AbortSignal.timeout(timeoutMs) : undefined };
  try {
    await addSampleFile(state, windowAddRoads(async () => null), (room) => loadSample(id, room, roads));
  } finally {
    window.fetch = pageFetch;
  }
  return {
    message: state.message,
    requests,
    added: state.queue.filter((item) => item.id !== "held").map((item) => [item.name, item.file.type, item.kind]),
  };
}`;

const add = (args: { id: string; held?: number; base?: string; timeoutMs?: number }) =>
  page.evaluate(`(${addSample})(${JSON.stringify({ held: 0, ...args })})`) as Promise<any>;

const MiB = 1_048_576;

describe("the sample picker's downloads", () => {
  it.each([
    ["city-traffic", ["city-traffic.mp4", "video/mp4", "video"]],
    ["bouncing-ball", ["bouncing-ball.gif", "image/gif", "video"]],
    ["grapefruit", ["grapefruit.jpg", "image/jpeg", "image"]],
    ["t-rex-roar", ["t-rex-roar.mp3", "audio/mpeg", "audio"]],
  ])("adds %s from the shipped files", async (id, item) => {
    const result = await add({ id });
    expect(result).toMatchObject({ message: "", added: [item] });
  });

  it("refuses the long clip in a workspace holding 99.5 MiB with the budget sentence", async () => {
    const result = await add({ id: "big-buck-bunny", held: 99.5 * MiB });
    expect(result.message).toBe(
      "Could not add Big Buck Bunny · MP4. This file would exceed the 100 MB workspace limit.",
    );
    expect(result.added).toEqual([]);
  });

  it("fails a full workspace before any request is made", async () => {
    const result = await add({ id: "music", held: 100 * MiB });
    expect(result.message).toBe("Could not add Music clip · MP3. This file would exceed the 100 MB workspace limit.");
    expect(result.requests).toBe(0);
  });

  it("accepts a sample served under a generic binary type by its name", async () => {
    const before = requests.length;
    const result = await add({ id: "music", base: service });
    expect(result).toMatchObject({ message: "", added: [["music.mp3", "audio/mpeg", "audio"]] });
    expect(requests.slice(before)).toEqual(["/fixtures/music.mp3"]);
  });

  it("ends a sample that takes too long with the time-out sentence", async () => {
    const result = await add({ id: "flower", base: service, timeoutMs: 300 });
    expect(result.message).toBe("Loading Flower close-up · MP4 took too long. Try again or choose another sample.");
  });
});
