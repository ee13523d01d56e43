import { describe, expect, it } from "vitest";
import { checkPicture, expectedBitrate, pictureDifference } from "./picture-check.ts";
import { CONVERSION_MESSAGES as MSG } from "./messages.ts";

const thumb = (value: number) => new Uint8ClampedArray(16 * 16 * 4).fill(value);

describe("picture and bitrate of an output", () => {
  it("measures thumbnails' difference on their colour channels, 0 to 1", () => {
    expect(pictureDifference(thumb(200), thumb(200))).toBe(0);
    expect(pictureDifference(thumb(255), thumb(0))).toBeCloseTo(1, 9);
    const alphaOnly = thumb(10);
    for (let i = 3; i < alphaOnly.length; i += 4) alphaOnly[i] = 255;
    expect(pictureDifference(thumb(10), alphaOnly)).toBe(0);
  });

  const source = { bitrate: 8_000_000, width: 1920, height: 1080 };
  it.each([
    [
      "the request, when the source holds more",
      { requested: 2_500_000, source, output: { width: 1280, height: 720 } },
      2_500_000,
    ],
    [
      "the source's bits per pixel at a smaller size",
      { requested: 8_000_000, source, output: { width: 640, height: 360 } },
      8_000_000 / 9,
    ],
    [
      "never more than the source's rate when scaling up",
      { requested: 20_000_000, source, output: { width: 3840, height: 2160 } },
      8_000_000,
    ],
    [
      "the request, when the source's rate is unknown",
      { requested: 1_000_000, output: { width: 640, height: 360 } },
      1_000_000,
    ],
  ] as const)("expects %s", (_, facts, expected) => {
    expect(expectedBitrate(facts)).toBeCloseTo(expected, 3);
  });

  it.each([
    // The grey 4.44 s trim of a 7.8 Mb/s camera clip: 160 kb/s and a flat first frame.
    ["a grey first frame", { difference: 0.46, measured: 7_500_000 }, MSG.pictureMismatch],
    ["a blocky output at a twelfth of the request", { difference: 0.05, measured: 626_000 }, MSG.bitrateShortfall],
    ["an output on its request", { difference: 0.03, measured: 7_500_000 }, null],
    [
      "a simple picture well under the request but on its source's rate",
      { difference: 0.01, measured: 90_000, sourceRate: 300_000 },
      null,
    ],
  ] as const)("%s", (_, { difference, measured, ...rest }, message) => {
    const facts = {
      requested: 7_800_000,
      source: { ...source, bitrate: "sourceRate" in rest ? rest.sourceRate : 7_900_000 },
      output: { width: 1920, height: 1080 },
      measured,
      difference,
    };
    if (message) expect(() => checkPicture(facts)).toThrow(message);
    else expect(() => checkPicture(facts)).not.toThrow();
  });
});
