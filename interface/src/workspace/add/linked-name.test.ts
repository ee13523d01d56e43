import { describe, expect, it } from "vitest";
import { linkedFileName } from "./linked-name";
import { linkedFileIdentity, LINKED_MEDIA_MSG } from "./linked-media";

const site = "https://media.example/files/";

describe("linkedFileName", () => {
  it.each([
    ["UTF-8 extended parameter", "attachment; filename*=UTF-8''clip%20one.mp4", "x.bin", "clip one.mp4"],
    ["extended before plain", `attachment; filename="plain.mp4"; FILENAME*=utf-8'en'caf%C3%A9.mp4`, "x", "café.mp4"],
    ["undecodable extended value kept", "attachment; filename*=UTF-8''bad%E0%A4.mp4", "x", "bad%E0%A4.mp4"],
    ["quoted plain parameter", 'inline; Filename="my \\"cut\\".webm"', "x", 'my "cut".webm'],
    ["bare plain parameter", "attachment; filename=tone.wav ; size=3", "x", "tone.wav"],
    ["path in the header keeps its last part", 'attachment; filename="..\\..\\evil/ok.png"', "x", "ok.png"],
    ["no header: the address's segment, decoded", null, "sound%20bite.mp3?x=1#y", "sound bite.mp3"],
    ["header ending in a separator falls back", 'attachment; filename="dir/"', "from-address.gif", "from-address.gif"],
    ["malformed escape in the address keeps the raw segment", null, "100%.png", "100%.png"],
    ["encoded separators become dashes", null, "a%2Fb%5Cc.mp4", "a-b-c.mp4"],
    ["right-to-left override removed", null, "clip%E2%80%AEgpj.mp4", "clipgpj.mp4"],
    [
      "every direction character removed",
      null,
      "a%E2%80%8Eb%E2%80%8Fc%D8%9Cd%E2%81%A6e%E2%81%A9f%E2%80%AAg.mp4",
      "abcdefg.mp4",
    ],
    ["control run and the space before it removed", null, "one%20%0A%09two.mp4", "onetwo.mp4"],
    ["C1 controls removed, text trimmed", null, "%20%20%C2%85name.ogg%20", "name.ogg"],
    ["nothing at all", null, "", ""],
  ])("%s", (_, disposition, tail, expected) => {
    expect(linkedFileName(disposition, site + tail)).toBe(expected);
  });

  it("cuts at 200 characters without splitting a surrogate pair", () => {
    const name = linkedFileName(`attachment; filename="${"a".repeat(199)}😀😀.mp4"`, site);
    expect(Array.from(name)).toHaveLength(200);
    expect(name.endsWith("a😀")).toBe(true);
    expect(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])/.test(name)).toBe(false);
  });
});

describe("the name and type a linked file keeps", () => {
  it.each([
    ["video/mp4", "sample.mp4", { name: "sample.mp4", type: "video/mp4" }],
    ["application/octet-stream", "clip.MOV", { name: "clip.MOV", type: "" }],
    ["", "tone.flac", { name: "tone.flac", type: "" }],
    ["image/webp", "picture", { name: "picture.webp", type: "image/webp" }],
    ["image/webp", "...", { name: "linked-media.webp", type: "image/webp" }],
    ["image/webp", "", { name: "linked-media.webp", type: "image/webp" }],
    ["image/jpeg", "photo.jpg.", { name: "photo.jpg.jpg", type: "image/jpeg" }],
    ["audio/mpeg", "song.txt", { name: "song.txt.mp3", type: "audio/mpeg" }],
  ])("%s named %j", (type, name, expected) => {
    expect(linkedFileIdentity(type, name)).toEqual(expected);
  });

  it.each([
    ["application/octet-stream", "notes.txt"],
    ["binary/octet-stream", "noextension"],
    ["text/html", "page.mp4"],
    ["application/vnd.apple.mpegurl", "stream.m3u8"],
  ])("refuses %s named %j", (type, name) => {
    expect(() => linkedFileIdentity(type, name)).toThrow(LINKED_MEDIA_MSG.unsupported);
  });
});
