// The shell's page internals: injected at document start into the pages the shell serves
// itself. It carries the command channel (POST to the `ipc` scheme with this run's key), the
// page's callback registry, and the local record of event listeners.
(() => {
  "use strict";
  if (window.__VANTREL_INTERNALS__) return;

  const KEY = "@@VANTREL_CHANNEL_KEY@@";
  const CHANNEL = "ipc://localhost/";
  const encoder = new TextEncoder();

  const isBytes = (v) => v instanceof Uint8Array || v instanceof ArrayBuffer;
  const asBytes = (v) => (v instanceof ArrayBuffer ? new Uint8Array(v) : v);

  // Brackets, commas and digits of one byte array.
  function byteArrayLength(bytes) {
    let n = 2 + Math.max(0, bytes.length - 1) + bytes.length;
    for (let i = 0; i < bytes.length; i++) {
      const v = bytes[i];
      if (v >= 10) n += v >= 100 ? 2 : 1;
    }
    return n;
  }

  // Writes "[b0,b1,…]" at `at`; answers the position after it.
  function writeByteArray(out, at, bytes) {
    out[at++] = 0x5b; // [
    for (let j = 0; j < bytes.length; j++) {
      const v = bytes[j];
      if (v >= 100) {
        out[at++] = 48 + ((v / 100) | 0);
        out[at++] = 48 + (((v / 10) | 0) % 10);
        out[at++] = 48 + (v % 10);
      } else if (v >= 10) {
        out[at++] = 48 + ((v / 10) | 0);
        out[at++] = 48 + (v % 10);
      } else {
        out[at++] = 48 + v;
      }
      out[at++] = 0x2c; // ,
    }
    if (bytes.length > 0) at--; // no comma after the last value
    out[at++] = 0x5d; // ]
    return at;
  }

  // The request of `args`: UTF-8 JSON as one Uint8Array, and the headers that describe it.
  // A byte buffer that is an argument of its own travels after the JSON text as raw bytes (the
  // JSON holds {"__vantrel_attachment__": i} in its place), so a large export costs one copy
  // instead of a text four times its size. Byte buffers deeper inside become JSON arrays of
  // their byte values, written directly into the result; nothing else differs from
  // JSON.stringify.
  function encodeArgs(args) {
    const root = args === undefined ? {} : args;
    const found = [];
    const attached = [];
    const tag = "\u0000vb" + crypto.getRandomValues(new Uint32Array(2)).join("-") + ":";
    const text = JSON.stringify(root, function (key, value) {
      const raw = this[key];
      if (!isBytes(raw)) return value;
      if (this === root) {
        attached.push(asBytes(raw));
        return { __vantrel_attachment__: attached.length - 1 };
      }
      found.push(asBytes(raw));
      return tag + (found.length - 1);
    });
    const json = found.length === 0 ? encoder.encode(text) : inlineByteArrays(text, tag, found);
    if (attached.length === 0) return { body: json, headers: {} };

    let total = json.length;
    for (const bytes of attached) total += bytes.length;
    const body = new Uint8Array(total);
    body.set(json, 0);
    let at = json.length;
    for (const bytes of attached) {
      body.set(bytes, at);
      at += bytes.length;
    }
    return {
      body,
      headers: {
        "X-Vantrel-Json-Length": String(json.length),
        "X-Vantrel-Attachments": attached.map((bytes) => bytes.length).join(","),
      },
    };
  }

  // Replaces each marker string in `text` by the JSON array of its buffer's byte values.
  function inlineByteArrays(text, tag, found) {
    // JSON.stringify wrote each marker as a quoted string with its NUL escaped.
    const marker = new RegExp('"' + tag.replace("\u0000", "\\\\u0000") + '(\\d+)"', "g");
    const pieces = [];
    let last = 0;
    for (const m of text.matchAll(marker)) {
      pieces.push(encoder.encode(text.slice(last, m.index)));
      pieces.push(found[Number(m[1])]);
      last = m.index + m[0].length;
    }
    pieces.push(encoder.encode(text.slice(last)));

    let total = 0;
    for (let i = 0; i < pieces.length; i++) total += i % 2 === 0 ? pieces[i].length : byteArrayLength(pieces[i]);
    const out = new Uint8Array(total);
    let at = 0;
    for (let i = 0; i < pieces.length; i++) {
      const piece = pieces[i];
      if (i % 2 === 0) {
        out.set(piece, at);
        at += piece.length;
        continue;
      }
      at = writeByteArray(out, at, piece);
    }
    return out;
  }

  const callbacks = new Map();
  const listeners = new Map(); // event name -> Map(event id -> callback id)

  function transformCallback(fn, once = false) {
    let id;
    do {
      id = crypto.getRandomValues(new Uint32Array(1))[0];
    } while (id === 0 || callbacks.has(id));
    callbacks.set(id, { fn, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(data);
  }

  function unregisterListener(event, eventId) {
    const byId = listeners.get(event);
    if (!byId) return;
    const handler = byId.get(eventId);
    byId.delete(eventId);
    if (byId.size === 0) listeners.delete(event);
    if (handler !== undefined) unregisterCallback(handler);
  }

  // Byte answers the shell delivers beside the channel (a file read straight into a buffer by
  // the shell's web-process extension), by the id this page gave the request.
  const byteWaiters = new Map(); // id -> { resolve, reject } or { buffer, failure } once arrived
  function expectBytes(id) {
    const arrived = byteWaiters.get(id);
    if (arrived && "buffer" in arrived) {
      byteWaiters.delete(id);
      return arrived.failure ? Promise.reject(arrived.failure) : Promise.resolve(arrived.buffer);
    }
    return new Promise((resolve, reject) => byteWaiters.set(id, { resolve, reject }));
  }
  function receiveBytes(id, buffer, failure) {
    const waiter = byteWaiters.get(id);
    if (waiter && "resolve" in waiter) {
      byteWaiters.delete(id);
      if (failure) waiter.reject(failure);
      else waiter.resolve(buffer);
    } else if (sentIds.has(id)) {
      byteWaiters.set(id, { buffer, failure });
    }
    sentIds.delete(id);
  }
  const sentIds = new Set();

  // The shell's web-process extension gives our pages these two: the bytes of a large write
  // stay in the page and the extension writes them into the file the shell created.
  const stageBytes = window.__vantrelStageBytes;
  const unstageBytes = window.__vantrelUnstageBytes;
  const canStage = typeof stageBytes === "function" && typeof unstageBytes === "function";

  async function invoke(cmd, args = {}, options = {}) {
    // Byte answers and large writes go beside the channel unless the caller asks for them inside it.
    const beside = !(options && options.bytesInChannel);
    const bytesId = beside ? crypto.randomUUID() : "";
    const stage = beside && canStage && cmd === "write_export_file" && args && isBytes(args.bytes);
    let staged = {};
    if (stage) {
      const bytes = asBytes(args.bytes);
      stageBytes(bytesId, bytes);
      staged = { "X-Vantrel-Staged-Length": String(bytes.length) };
      args = { ...args };
      delete args.bytes;
    }
    const request = encodeArgs(args);
    const headers = {
      "Content-Type": "application/json",
      ...(options && options.headers),
      ...request.headers,
      ...staged,
      ...(beside ? { "X-Vantrel-Bytes-Id": bytesId } : {}),
      "X-Vantrel-Key": KEY,
    };
    if (beside) sentIds.add(bytesId);
    let response;
    try {
      response = await fetch(CHANNEL + encodeURIComponent(cmd), {
        method: "POST",
        headers,
        body: request.body,
      });
    } catch (error) {
      sentIds.delete(bytesId);
      throw error;
    } finally {
      if (stage) unstageBytes(bytesId);
    }
    const kind = response.headers.get("X-Vantrel-Answer");
    if (kind === "bytes") {
      sentIds.delete(bytesId);
      return response.arrayBuffer();
    }
    if (kind === "message") {
      await response.arrayBuffer();
      return expectBytes(bytesId);
    }
    sentIds.delete(bytesId);
    const text = await response.text();
    const value = text.length > 0 ? JSON.parse(text) : null;
    if (kind === "error") throw value;
    if (kind !== "json") throw new Error("The shell answered without a known answer kind");
    if (cmd === "plugin:event|listen" && args && typeof value === "number") {
      if (!listeners.has(args.event)) listeners.set(args.event, new Map());
      listeners.get(args.event).set(value, args.handler);
    }
    return value;
  }

  Object.defineProperty(window, "__VANTREL_SHELL__", { value: true, enumerable: false });
  Object.defineProperty(window, "__VANTREL_INTERNALS__", {
    value: Object.freeze({
      invoke,
      transformCallback,
      unregisterCallback,
      runCallback,
      unregisterListener,
      receiveBytes,
    }),
    enumerable: false,
  });
})();
