import { describe, expect, it } from "vitest";
import { cachedCanEncode, chooseVideoContainer, type ProbedCodec } from "./container";

const all: ProbedCodec[] = ["avc", "vp9", "aac", "opus"];
const without = (...gone: ProbedCodec[]) => all.filter((codec) => !gone.includes(codec));

describe("video container choice", () => {
  it.each([
    ["MP4", true, all, "mp4", undefined],
    ["WebM", true, all, "webm", undefined],
    [
      "QuickTime File Format",
      true,
      all,
      "mp4",
      "Original QuickTime File Format output is unavailable here; MP4 was selected instead.",
    ],
    ["MP4", true, without("aac"), "webm", "Original MP4 output is unavailable here; WEBM was selected instead."],
    ["MP4", false, without("aac"), "mp4", undefined],
    ["WebM", true, without("opus"), "mp4", "Original WebM output is unavailable here; MP4 was selected instead."],
    [
      "Matroska",
      true,
      without("avc"),
      "webm",
      "Original Matroska output is unavailable here; WEBM was selected instead.",
    ],
    [
      "MP4",
      true,
      without("aac", "opus"),
      "webm",
      "No compatible video encoder is available here. Try an image, GIF, or supported audio output.",
    ],
    [
      "Matroska",
      false,
      [],
      "webm",
      "No compatible video encoder is available here. Try an image, GIF, or supported audio output.",
    ],
  ] as const)("%s (audio %s) with encoders %j gives %s", async (inputFormat, audio, codecs, format, notice) => {
    const choice = await chooseVideoContainer(inputFormat, audio, async (codec) =>
      (codecs as readonly ProbedCodec[]).includes(codec),
    );
    expect(choice).toEqual(notice ? { format, notice } : { format });
  });

  it("counts a probe that throws as not passing", async () => {
    const choice = await chooseVideoContainer("MP4", true, async (codec) => {
      if (codec === "aac") throw new Error("Unsupported codec type");
      return true;
    });
    expect(choice.format).toBe("webm");
  });

  it("asks each codec once", async () => {
    const asked: string[] = [];
    const probe = cachedCanEncode(async (codec) => {
      asked.push(codec);
      throw new Error("no");
    });
    expect(await probe("aac")).toBe(false);
    expect(await probe("aac")).toBe(false);
    expect(asked).toEqual(["aac"]);
  });
});
