// The injected page internals, run against a stand-in window and fetch.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";

const source = readFileSync(new URL("../../src/app/page/internals.js", import.meta.url), "utf8");

function load(answer) {
  const sent = [];
  const window = {};
  const fetch = async (url, init) => {
    sent.push({ url, init });
    const { kind, body } = answer(url, init);
    return new Response(body, { headers: { "X-Vantrel-Answer": kind } });
  };
  vm.runInNewContext(source, { window, fetch, crypto, TextEncoder, Uint8Array, Uint32Array, ArrayBuffer, JSON, Map });
  return { internals: window.__VANTREL_INTERNALS__, window, sent };
}

const json = (value) => ({ kind: "json", body: JSON.stringify(value) });
const text = (bytes) => new TextDecoder().decode(bytes);

test("sets the shell flag and freezes the internals", () => {
  const { window, internals } = load(() => json(null));
  assert.equal(window.__VANTREL_SHELL__, true);
  assert.ok(Object.isFrozen(internals));
});

// Splits a request body into its JSON text and the byte buffers sent after it.
function framed(init) {
  const length = Number(init.headers["X-Vantrel-Json-Length"]);
  const sizes = init.headers["X-Vantrel-Attachments"].split(",").map(Number);
  const attachments = [];
  let at = length;
  for (const size of sizes) {
    attachments.push([...init.body.subarray(at, at + size)]);
    at += size;
  }
  assert.equal(at, init.body.length);
  return { json: JSON.parse(text(init.body.subarray(0, length))), attachments };
}

test("posts the key; byte-buffer arguments travel after the JSON, deeper buffers as arrays of numbers", async () => {
  const { internals, sent } = load(() => json("saved.mp4"));
  const args = {
    token: "t",
    name: 'say "hi" ✓',
    bytes: new Uint8Array([0, 1, 9, 10, 99, 100, 255]),
    nested: { buffer: new Uint8Array([7]).buffer, empty: new Uint8Array(0), list: [new Uint8Array([3]), undefined] },
    look: "\u0000vb1-2:0",
    skipped: undefined,
  };
  assert.equal(await internals.invoke("write_export_file", args), "saved.mp4");
  const { url, init } = sent[0];
  assert.equal(url, "ipc://localhost/write_export_file");
  assert.equal(init.method, "POST");
  assert.equal(init.headers["X-Vantrel-Key"], "@@VANTREL_CHANNEL_KEY@@");
  assert.ok(init.body instanceof Uint8Array);
  const { json: sentJson, attachments } = framed(init);
  assert.deepEqual(sentJson, {
    token: "t",
    name: 'say "hi" ✓',
    bytes: { __vantrel_attachment__: 0 },
    nested: { buffer: [7], empty: [], list: [[3], null] },
    look: "\u0000vb1-2:0",
  });
  assert.deepEqual(attachments, [[0, 1, 9, 10, 99, 100, 255]]);
});

test("every byte value survives the trip", async () => {
  const { internals, sent } = load(() => json(null));
  const all = Uint8Array.from({ length: 512 }, (_, i) => i % 256);
  await internals.invoke("write_export_file", { bytes: all, more: { bytes: all }, empty: new ArrayBuffer(0) });
  const { json: sentJson, attachments } = framed(sent[0].init);
  assert.deepEqual(sentJson, {
    bytes: { __vantrel_attachment__: 0 },
    more: { bytes: Array.from(all) },
    empty: { __vantrel_attachment__: 1 },
  });
  assert.deepEqual(attachments, [Array.from(all), []]);
});

test("encodes plugin command names into the path", async () => {
  const { internals, sent } = load(() => json(1));
  await internals.invoke("plugin:event|listen", { event: "e", target: { kind: "Any" }, handler: 3 });
  assert.equal(sent[0].url, "ipc://localhost/plugin%3Aevent%7Clisten");
  assert.equal(text(sent[0].init.body), '{"event":"e","target":{"kind":"Any"},"handler":3}');
  await internals.invoke("check_update");
  assert.equal(text(sent[1].init.body), "{}");
});

test("answers JSON, raw bytes, or rejects with the bare error", async () => {
  const { internals } = load((url) => {
    if (url.endsWith("read_source_file")) return { kind: "bytes", body: new Uint8Array([1, 2, 3]) };
    if (url.endsWith("bad")) return { kind: "error", body: '"Command bad not found"' };
    return json({ available: false });
  });
  const bytes = await internals.invoke("read_source_file", { token: "t" });
  assert.equal(Object.prototype.toString.call(bytes), "[object ArrayBuffer]");
  assert.deepEqual([...new Uint8Array(bytes)], [1, 2, 3]);
  assert.deepEqual(await internals.invoke("plugin:native-media|get_platform", { payload: {} }), { available: false });
  await assert.rejects(internals.invoke("bad"), (e) => e === "Command bad not found");
});

test("callbacks run until unregistered, once-callbacks only once, and listeners forget their callback", async () => {
  const { internals } = load(() => json(41));
  const seen = [];
  const keep = internals.transformCallback((d) => seen.push(["keep", d]));
  const once = internals.transformCallback((d) => seen.push(["once", d]), true);
  assert.notEqual(keep, once);
  internals.runCallback(keep, 1);
  internals.runCallback(keep, 2);
  internals.runCallback(once, 3);
  internals.runCallback(once, 4);
  internals.unregisterCallback(keep);
  internals.runCallback(keep, 5);
  assert.deepEqual(seen, [["keep", 1], ["keep", 2], ["once", 3]]);

  const handler = internals.transformCallback((d) => seen.push(["event", d.payload]));
  const id = await internals.invoke("plugin:event|listen", { event: "vantrel-source-drop", target: { kind: "Any" }, handler });
  assert.equal(id, 41);
  internals.runCallback(handler, { event: "vantrel-source-drop", id, payload: [] });
  internals.unregisterListener("vantrel-source-drop", id);
  internals.runCallback(handler, { event: "vantrel-source-drop", id, payload: ["late"] });
  assert.deepEqual(seen.at(-1), ["event", []]);
});
