import { describe, expect, it } from "vitest";
import { expectOnly, generator, mutate, RANDOM_INPUTS } from "../../../test/random-bytes";
import { LAYER_MESSAGES as M, parseSubtitles } from "./index";

const srt = (timing: string, text = "Hello") => `1\n${timing}\n${text}\n`;

describe("subtitle files", () => {
  it.each<[string, string, { start: number; end: number; text: string }[] | string]>([
    ["minutes and seconds with a comma", srt("00:01,500 --> 00:03,000"), [{ start: 1.5, end: 3, text: "Hello" }]],
    ["hours of two digits", srt("01:00:01.000 --> 01:00:02.250"), [{ start: 3601, end: 3602.25, text: "Hello" }]],
    ["hours of three digits", srt("100:00:00.000 --> 100:00:01.000"), [{ start: 360000, end: 360001, text: "Hello" }]],
    ["trailing white space after the end", srt("00:01.000 --> 00:02.000  \t"), [{ start: 1, end: 2, text: "Hello" }]],
    ["hours of one digit", srt("1:00:01.000 --> 01:00:02.000"), M.subtitleTimestamp + "1:00:01.000"],
    ["hours of one zero", srt("00:00.500 --> 0:00:01.000"), M.subtitleTimestamp + "0:00:01.000"],
    ["seconds above 59", srt("00:61.000 --> 01:02.000"), M.subtitleTimestamp + "00:61.000"],
    ["minutes above 59", srt("00:60:00.000 --> 01:02.000"), M.subtitleTimestamp + "00:60:00.000"],
    ["two-digit milliseconds", srt("00:01.50 --> 00:02.000"), M.subtitleTimestamp + "00:01.50"],
    ["a cue setting after the end", srt("00:01.000 --> 00:02.000 align:start"), M.subtitleSettings],
    ["no white space around the arrow", srt("00:01.000-->00:02.000"), M.subtitleSettings],
    ["the timing line third", "1\nid\n00:01.000 --> 00:02.000\nHello", M.subtitleBlocks],
    ["an italic tag", srt("00:01.000 --> 00:02.000", "<i>Hello</i>"), M.subtitlePlain],
    ["an override block", srt("00:01.000 --> 00:02.000", "{\\an8}Hello"), M.subtitlePlain],
    ["a lone angle bracket is plain", srt("00:01.000 --> 00:02.000", "a < b"), [{ start: 1, end: 2, text: "a < b" }]],
    ["an end equal to the start", srt("00:02.000 --> 00:02.000"), M.subtitlePlain],
    ["a cue without text", "00:01.000 --> 00:02.000\n", M.subtitlePlain],
    ["an empty file", "", M.subtitleCount],
    ["only a header", "\uFEFFWEBVTT\r\n\r\n", M.subtitleCount],
    [
      "WebVTT with a titled header, a NOTE block, CR LF and two lines of text",
      "WEBVTT - a title\r\n\r\nNOTE made by hand\r\nsecond note line\r\n\r\nNOTE\r\n\r\nintro\r\n00:00.000 --> 00:01.000\r\nOne\r\ntwo\r\n",
      [{ start: 0, end: 1, text: "One\ntwo" }],
    ],
    ["a STYLE block", "WEBVTT\n\nSTYLE\n::cue { color: red }\n\n00:00.000 --> 00:01.000\nOne", M.subtitleBlocks],
    [
      "overlapping cues keep the file's order",
      "2\n00:02.000 --> 00:05.000\nB\n\n1\n00:00.000 --> 00:03.000\nA\n",
      [
        { start: 2, end: 5, text: "B" },
        { start: 0, end: 3, text: "A" },
      ],
    ],
    [
      "blank lines holding spaces split blocks",
      "00:00.000 --> 00:01.000\nA\n  \n00:01.000 --> 00:02.000\nB",
      [
        { start: 0, end: 1, text: "A" },
        { start: 1, end: 2, text: "B" },
      ],
    ],
  ])("%s", (_, file, expected) => {
    if (typeof expected === "string") expect(() => parseSubtitles(file)).toThrow(new Error(expected));
    else expect(parseSubtitles(file)).toEqual(expected);
  });

  const cues = (count: number) =>
    Array.from(
      { length: count },
      (_, k) =>
        `${k + 1}\n00:${String(Math.floor(k / 100) % 60).padStart(2, "0")}:00.000 --> 00:59:59.999\nLine ${k}\n`,
    ).join("\n");

  it("5,000 cues parse well under a second; 5,001 fail", () => {
    const began = performance.now();
    expect(parseSubtitles(cues(5000))).toHaveLength(5000);
    expect(performance.now() - began).toBeLessThan(1000);
    expect(() => parseSubtitles(cues(5001))).toThrow(new Error(M.subtitleCount));
  });

  it("a text over a million characters fails before parsing", () => {
    expect(() => parseSubtitles(srt("00:00.000 --> 00:01.000", "x".repeat(1_000_000)))).toThrow(
      new Error(M.subtitleBytes),
    );
  });

  it("any damaged file ends in cues or one of the sentences", () => {
    const seeds = [
      srt("00:01,500 --> 00:03,000"),
      "WEBVTT title\n\nNOTE x\n\n00:00.000 --> 00:01.000\nOne\n\n01:00:00.000 --> 01:00:01.000\nTwo\n",
      "WEBVTT\n\nSTYLE\n::cue {}\n",
    ].map((file) => new TextEncoder().encode(file));
    const decoder = new TextDecoder();
    const random = generator(18);
    const fixed = Object.values(M).filter((sentence) => sentence !== M.subtitleTimestamp);
    for (let n = 0; n < RANDOM_INPUTS; n++) {
      const input = mutate(seeds, random);
      const file = decoder.decode(input);
      try {
        parseSubtitles(file);
      } catch (error) {
        const message = (error as Error).message;
        if (message.startsWith(M.subtitleTimestamp) && (error as Error).constructor === Error) continue;
        expectOnly(
          fixed,
          () => {
            throw error;
          },
          input,
        );
      }
    }
  });
});
