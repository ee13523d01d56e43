// Linked downloads in a real web engine against a server of another origin that this test
// starts: CORS, refused redirects, declared and undeclared lengths, types and names.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

const MB = 1_048_576;

interface Route {
  status?: number;
  headers?: Record<string, string>;
  /** Bytes sent, in chunks of 64 KiB. */
  size?: number;
  /** Leave out the Access-Control-Allow-Origin header. */
  noCors?: boolean;
}

const routes: Record<string, Route> = {
  "/sample.mp4": { headers: { "content-type": "video/mp4" }, size: 3000 },
  "/clip.mov": { headers: { "content-type": "application/octet-stream" }, size: 2000 },
  "/notes.txt": { headers: { "content-type": "application/octet-stream" }, size: 10 },
  "/picture": { headers: { "content-type": "image/webp; charset=binary" }, size: 100 },
  "/dots/...": { headers: { "content-type": "image/webp" }, size: 100 },
  "/named": {
    headers: { "content-type": "video/mp4", "content-disposition": "attachment; filename*=UTF-8''clip%20one.mp4" },
    size: 50,
  },
  "/rlo": {
    headers: {
      "content-type": "video/mp4",
      "content-disposition": "attachment; filename*=UTF-8''clip%E2%80%AEgpj.mp4",
    },
    size: 50,
  },
  "/declared-12mb.mp4": { headers: { "content-type": "video/mp4" }, size: 12 * MB },
  "/streamed-12mb.mp4": { headers: { "content-type": "video/mp4", "transfer-encoding": "chunked" }, size: 12 * MB },
  "/missing.mp4": { status: 404, headers: { "content-type": "text/html" }, size: 10 },
  "/part.mp4": { status: 206, headers: { "content-type": "video/mp4" }, size: 10 },
  "/empty.mp4": { headers: { "content-type": "video/mp4" }, size: 0 },
  "/moved.mp4": { status: 302, headers: { location: "/sample.mp4" } },
  "/private.mp4": { headers: { "content-type": "video/mp4" }, size: 10, noCors: true },
};

let server: Server;
let origin: string;
let page: Page;

function serve(request: IncomingMessage, response: ServerResponse) {
  const path = new URL(request.url ?? "/", "http://x").pathname;
  const route = routes[path];
  if (!route) return void response.writeHead(404).end();
  const headers: Record<string, string> = { "cache-control": "no-store", ...route.headers };
  if (!route.noCors) {
    headers["access-control-allow-origin"] = "*";
    headers["access-control-expose-headers"] = "content-disposition, content-length";
  }
  const size = route.size ?? 0;
  if (!headers["transfer-encoding"]) headers["content-length"] = String(size);
  response.writeHead(route.status ?? 200, headers);
  const chunk = new Uint8Array(65_536).fill(7);
  let sent = 0;
  const next = () => {
    while (sent < size) {
      const part = chunk.subarray(0, Math.min(chunk.length, size - sent));
      sent += part.length;
      if (!response.write(part)) return void response.once("drain", next);
    }
    response.end();
  };
  response.on("error", () => {});
  next();
}

beforeAll(async () => {
  server = createServer(serve);
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  page = await openPage();
});

afterAll(async () => {
  await page?.close();
  server?.closeAllConnections();
  await new Promise((resolve) => server?.close(resolve));
});

/** Runs the download in the page; answers the file's facts or the error's message. */
function download(path: string, room: number, abortFirst = false) {
  // A string, so that the dynamic import is the page's own.
  return page.evaluate(`(async () => {
    const { downloadLinkedMedia } = await import("/src/workspace/add/linked-media.ts");
    const controller = new AbortController();
    if (${abortFirst}) controller.abort(new Error("Stopped by the user"));
    try {
      const file = await downloadLinkedMedia(${JSON.stringify(origin + path)}, ${room}, controller.signal);
      return { name: file.name, type: file.type, size: file.size };
    } catch (error) {
      return { error: error.message };
    }
  })()`);
}

describe("downloadLinkedMedia from another origin", () => {
  it.each([
    ["/sample.mp4", { name: "sample.mp4", type: "video/mp4", size: 3000 }],
    ["/clip.mov", { name: "clip.mov", type: "", size: 2000 }],
    ["/picture", { name: "picture.webp", type: "image/webp", size: 100 }],
    ["/dots/...", { name: "linked-media.webp", type: "image/webp", size: 100 }],
    ["/named", { name: "clip one.mp4", type: "video/mp4", size: 50 }],
    ["/rlo", { name: "clipgpj.mp4", type: "video/mp4", size: 50 }],
  ])("accepts %s", async (path, expected) => {
    expect(await download(path, 100 * MB)).toEqual(expected);
  });

  it.each([
    ["/notes.txt", 100 * MB, "This link did not return a supported image, audio, or video file."],
    ["/missing.mp4", 100 * MB, "The file host returned HTTP 404. Check the link and try again."],
    ["/part.mp4", 100 * MB, "The link only returned part of the media file."],
    ["/empty.mp4", 100 * MB, "The linked file is empty."],
    ["/moved.mp4", 100 * MB, "Could not open this link."],
    ["/private.mp4", 100 * MB, "Could not open this link."],
    ["/sample.mp4", 0, "This file would exceed the 100 MB workspace limit."],
  ])("refuses %s with %d bytes of room", async (path, room, sentence) => {
    const result = await download(path, room);
    expect(result).toHaveProperty("error");
    expect((result as { error: string }).error.startsWith(sentence)).toBe(true);
  });

  it("with 10 MB of room refuses a declared 12 MB at once and an undeclared one after about 10 MB", async () => {
    const declared = await download("/declared-12mb.mp4", 10 * MB);
    const streamed = await download("/streamed-12mb.mp4", 10 * MB);
    expect(declared).toEqual({ error: "This file would exceed the 100 MB workspace limit." });
    expect(streamed).toEqual({ error: "This file would exceed the 100 MB workspace limit." });
  });

  it("an abort before the request fails with the signal's reason", async () => {
    expect(await download("/sample.mp4", 1000, true)).toEqual({ error: "Stopped by the user" });
  });
});
