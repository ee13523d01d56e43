// Strips encoded by the application's own AVIF encoder module, joined, and decoded again by the
// AVIF decoder module (libavif), all in Node.
import { beforeAll, describe, expect, it } from "vitest";
import { bandedPicture as picture, nodeAvifDecoder, nodeAvifEncoder } from "../testing/node-codecs";
import type { NodeAvifDecoder, NodeAvifEncoder } from "../testing/node-codecs";
import { avifOptions } from "../worker/options";
import { joinAvifStrips } from "./avif-grid";
import { stripPixels, type StripPlan } from "./strips";

const FAILED = "Image encoding failed.";

let encoder: NodeAvifEncoder;
let decoder: NodeAvifDecoder;
beforeAll(async () => {
  [encoder, decoder] = await Promise.all([nodeAvifEncoder(), nodeAvifDecoder()]);
});

function encodeStrips(pixels: Uint8Array, width: number, plan: StripPlan): Uint8Array[] {
  return stripPixels(pixels, width, plan).map((strip) =>
    encoder.encode(new Uint8Array(strip), width, plan.stripHeight, avifOptions(75)),
  );
}

describe("joinAvifStrips", () => {
  it("joins padded strips into one picture of the source's size, in order", () => {
    const [width, height] = [160, 300];
    const plan = { stripHeight: 128, strips: 3 };
    const source = picture(width, height);
    const joined = joinAvifStrips(encodeStrips(source, width, plan), width, height, plan.stripHeight, FAILED);
    const decoded = decoder.decode(joined.slice().buffer, 8);
    expect([decoded.width, decoded.height]).toEqual([width, height]);
    let difference = 0;
    for (let i = 0; i < source.length; i++) difference += Math.abs(decoded.data[i]! - source[i]!);
    // Lossy at quality 75, but each band sits where it was: a misplaced strip is off by ~100 levels.
    expect(difference / source.length).toBeLessThan(4);
    for (const y of [10, 120, 140, 299]) {
      const at = (y * width + 80) * 4;
      expect(Math.abs(decoded.data[at + 1]! - source[at + 1]!), `row ${y}`).toBeLessThan(12);
    }
  });

  it.each([
    ["a strip of another height", () => [encoder.encode(picture(128, 64), 128, 64, avifOptions(75)), tall()]],
    ["a strip with transparency", () => [tall(), encoder.encode(picture(128, 128, 100), 128, 128, avifOptions(75))]],
    ["bytes that are not an AVIF", () => [tall(), Uint8Array.from([0, 0, 0, 8, 102, 114, 101, 101])]],
    ["a file cut short", () => [tall(), tall().subarray(0, 300)]],
  ])("refuses %s with the encoding sentence", (_, files) => {
    expect(() => joinAvifStrips(files(), 128, 200, 128, FAILED)).toThrow(FAILED);
  });

  it("refuses strips that do not cover the picture exactly", () => {
    for (const height of [128, 257])
      expect(() => joinAvifStrips([tall(), tall()], 128, height, 128, FAILED), `${height}`).toThrow(FAILED);
  });
});

const tall = () => encoder.encode(picture(128, 128), 128, 128, avifOptions(75));
