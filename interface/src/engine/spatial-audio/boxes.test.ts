import { describe, expect, it } from "vitest";
import { iterateBoxes, type Box } from "./boxes.ts";
import { box, concat, largeBox } from "./test-boxes.ts";

async function walk(
  bytes: Uint8Array,
  range?: { start: number; end: number },
): Promise<Array<Pick<Box, "type" | "start" | "content" | "end">>> {
  const out = [];
  for await (const found of iterateBoxes(new Blob([bytes as Uint8Array<ArrayBuffer>]), range)) out.push(found);
  return out;
}

function withSize(bytes: Uint8Array, size: number): Uint8Array {
  const copy = bytes.slice();
  new DataView(copy.buffer).setUint32(0, size);
  return copy;
}

const free = box("free", new Uint8Array(4));

describe("iterateBoxes", () => {
  it("walks 32- and 64-bit boxes in order", async () => {
    expect(await walk(concat([free, largeBox("mdat", new Uint8Array(8)), free]))).toEqual([
      { type: "free", start: 0, content: 8, end: 12 },
      { type: "mdat", start: 12, content: 28, end: 36 },
      { type: "free", start: 36, content: 44, end: 48 },
    ]);
  });

  it("a size of 0 runs to the end of the parent", async () => {
    const parent = box("moov", free, withSize(box("udta", new Uint8Array(10)), 0));
    expect(await walk(concat([parent, free]), { start: 8, end: parent.length })).toEqual([
      { type: "free", start: 8, content: 16, end: 20 },
      { type: "udta", start: 20, content: 28, end: parent.length },
    ]);
  });

  it.each([
    ["a 64-bit size larger than the parent", concat([free, largeBox("mdat", new Uint8Array(8), 1_000)])],
    ["a 64-bit size beyond safe integers", concat([free, largeBox("mdat", new Uint8Array(8), 2 ** 60)])],
    ["a 32-bit size past the end", concat([free, withSize(box("mdat", new Uint8Array(8)), 400)])],
    ["a size smaller than its header", concat([free, withSize(box("mdat", new Uint8Array(8)), 4)])],
    ["a truncated 64-bit header", concat([free, largeBox("mdat", new Uint8Array(0)).subarray(0, 12)])],
    ["a few trailing bytes", concat([free, new Uint8Array(7)])],
  ])("stops without failing at %s", async (_name, bytes) => {
    expect((await walk(bytes)).map((found) => found.type)).toEqual(["free"]);
  });
});
