// The sample media the build made (tools/make-sample-media.sh into public/fixtures/): every file
// the picker and the workflows name is there with the kind and rough properties they rely on,
// and the provenance list describes each one by its bytes.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { sampleGroups } from "./sample-groups";

const folder = new URL("../../../public/fixtures/", import.meta.url).pathname;

interface Probe {
  streams: {
    codec_type: string;
    codec_name: string;
    width?: number;
    height?: number;
    sample_rate?: string;
    channels?: number;
  }[];
  format: { duration: string; bit_rate?: string };
}

const probe = (name: string): Probe =>
  JSON.parse(
    execFileSync("ffprobe", ["-v", "error", "-show_streams", "-show_format", "-of", "json", folder + name], {
      encoding: "utf8",
    }),
  );
const identify = (name: string) =>
  execFileSync("identify", ["-format", "%m %w %h %A\n", folder + name], { encoding: "utf8" })
    .trim()
    .split("\n");

describe("the shipped sample media (made by `make interface`)", () => {
  it.each([
    ["city-traffic.mp4", 1920, 1080, 44100, 5, 6],
    ["city-buses.mp4", 1920, 1080, 44100, 9.5, 10.5],
    ["city-traffic-stream.mp4", 1920, 1080, 44100, 15, 16],
    ["big-buck-bunny.mp4", 640, 360, 22050, 59, 61],
    ["flower.mp4", 960, 540, 48000, 4.5, 5.5],
  ])("%s is H.264 %d × %d with %d Hz stereo AAC", (name, width, height, rate, shortest, longest) => {
    const { streams, format } = probe(name);
    const video = streams.find((s) => s.codec_type === "video")!;
    const audio = streams.find((s) => s.codec_type === "audio")!;
    expect([video.codec_name, video.width, video.height]).toEqual(["h264", width, height]);
    expect([audio.codec_name, Number(audio.sample_rate), audio.channels]).toEqual(["aac", rate, 2]);
    expect(Number(format.duration)).toBeGreaterThanOrEqual(shortest);
    expect(Number(format.duration)).toBeLessThanOrEqual(longest);
  });

  it("gives the long clip two hint tracks", () => {
    expect(probe("big-buck-bunny.mp4").streams.filter((s) => s.codec_type === "data")).toHaveLength(2);
  });

  it.each([
    ["sample-image-1.jpg", ["JPEG 1200 800 False"]],
    ["sample-image-2.jpg", ["JPEG 600 900 False"]],
    ["sample-image-3.png", ["PNG 720 720 True"]],
    ["grapefruit.jpg", ["JPEG 332 332 False"]],
  ])("%s is %j", (name, expected) => {
    expect(identify(name)).toEqual(expected);
  });

  it("cuts the round badge out of a transparent corner", () => {
    const corner = execFileSync("convert", [folder + "sample-image-3.png", "-format", "%[pixel:p{5,5}]", "info:"], {
      encoding: "utf8",
    });
    expect(corner).toMatch(/^srgba\(\d+,\d+,\d+,0\)$/);
  });

  it.each([
    ["bouncing-ball.gif", 82, 82, 6],
    ["rotating-earth.gif", 320, 240, 36],
  ])("%s is an animated GIF of %d × %d in %d frames", (name, width, height, frames) => {
    const lines = identify(name);
    expect(lines).toHaveLength(frames);
    expect(lines[0]!.split(" ").slice(0, 3)).toEqual(["GIF", String(width), String(height)]);
  });

  it.each([
    ["music.mp3", 2.5, 3.5],
    ["t-rex-roar.mp3", 1.5, 2.5],
  ])("%s is stereo 44,100 Hz MP3 of %d to %d s", (name, shortest, longest) => {
    const { streams, format } = probe(name);
    expect([streams[0]!.codec_name, Number(streams[0]!.sample_rate), streams[0]!.channels]).toEqual(["mp3", 44100, 2]);
    expect(Number(format.duration)).toBeGreaterThanOrEqual(shortest);
    expect(Number(format.duration)).toBeLessThanOrEqual(longest);
  });

  it("lists every shipped file in the provenance list with its size and hash, and nothing else is shipped", () => {
    const records: { file: string; bytes: number; sha256: string; source: string; license: string }[] = JSON.parse(
      readFileSync(`${folder}provenance.json`, "utf8"),
    );
    const shipped = readdirSync(folder).filter((name) => name !== "provenance.json");
    expect(records.map((r) => r.file).sort()).toEqual(shipped.sort());
    for (const record of records) {
      const bytes = readFileSync(folder + record.file);
      expect([record.bytes, record.sha256]).toEqual([bytes.length, createHash("sha256").update(bytes).digest("hex")]);
      expect(record.source).toMatch(/^tools\/make-sample-media\.sh /);
      expect(record.license).toMatch(/^CC0-1\.0/);
    }
    // The picker's shipped entries are all there.
    const named = sampleGroups.flatMap((g) => g.samples.filter((s) => !s.url).map((s) => s.filename));
    for (const name of named) expect(shipped).toContain(name);
  });
});
