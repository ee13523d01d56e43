import { describe, expect, it } from "vitest";
import { newItem, stillSettings, videoSettings } from "../../model/defaults";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { formatByteSize } from "../../engine/estimates";
import {
  comparisonRows,
  engineComparisonDeps,
  joinedComparisonRows,
  type ComparisonRow,
  type JoinedPart,
} from "./comparison-model";

const deps = { formatByteSize };

function image(bytes: number, fields: Partial<MediaItem> = {}, settings: Partial<ItemSettings> = {}): MediaItem {
  const item = newItem({
    id: "i",
    name: "shot.png",
    file: new File([new Uint8Array(bytes)], "shot.png"),
    kind: "image",
    inputFormat: "PNG",
    width: 1600,
    height: 1200,
    duration: 0,
    audio: false,
    settings: stillSettings("png", 1600),
  });
  Object.assign(item, fields);
  item.settings = { ...item.settings, ...settings };
  return item;
}

function video(settings: Partial<ItemSettings> = {}, fields: Partial<MediaItem> = {}): MediaItem {
  const item = newItem({
    id: "v",
    name: "clip.mp4",
    file: new File([new Uint8Array(2048)], "clip.mp4"),
    kind: "video",
    inputFormat: "MP4",
    width: 1280,
    height: 720,
    duration: 12,
    audio: true,
    audioChannels: 2,
    settings: videoSettings(12, 1280, "mp4"),
  });
  Object.assign(item, fields);
  item.settings = { ...item.settings, resizeMode: "original", ...settings };
  return item;
}

/** A row as "ORIGINAL → VALUE, VALUE*" with changed values starred, tooltips in brackets. */
function shown(rows: ComparisonRow[]): string[] {
  return rows.map(
    (row) =>
      `${row.original} → ` +
      row.output
        .map((v) => (v.control ? "[control]" : v.text) + (v.changed ? "*" : "") + (v.tooltip ? ` (${v.tooltip})` : ""))
        .join(", "),
  );
}

describe("comparisonRows", () => {
  it("a PNG exported as WebP marks the format and the estimated size", () => {
    const item = image(
      1_258_291,
      { estimate: { low: 300_000, high: 335_904, method: "calculated" } },
      { format: "webp" },
    );
    expect(shown(comparisonRows(item, deps))).toEqual([
      "PNG · 1.20 MB → WEBP* (Changed from PNG), ≈ 310.5 KB* (Estimated size differs from original)",
      "1600 × 1200 → 1600 × 1200",
    ]);
  });

  it.each([
    ["JPEG", "jpg", false],
    ["jpg", "jpg", false],
    ["PNG", "png", false],
    ["", "jpg", false], // from the name's extension
    ["HEIC", "jpg", true],
  ])("input format %j against output %s is marked changed: %s", (inputFormat, format, changed) => {
    const item = image(10, { inputFormat, name: "photo.JPG" }, { format: format as ItemSettings["format"] });
    expect(comparisonRows(item, deps)[0]!.output[0]!.changed).toBe(changed);
  });

  it.each([
    ["an exported result", { result: { blob: new Blob(), bytes: 2048, url: "" } }, "2.0 KB"],
    ["an exported result of another size", { result: { blob: new Blob(), bytes: 4096, url: "" } }, "4.0 KB*"],
    ["no estimate yet", {}, "Size pending"],
  ] as [string, Partial<MediaItem>, string][])("%s shows %s", (_, fields, text) => {
    const row = comparisonRows(image(2048, fields), deps)[0]!;
    expect(
      shown([row])[0]!
        .split(" → ")[1]!
        .split(", ")[1]!
        .replace(/ \(.*\)/, ""),
    ).toBe(text);
  });

  it("takes the calculated estimate when the item holds none, and says when the source size is unknown", () => {
    const item = image(0, { sourceId: "native-1" });
    const rows = comparisonRows(item, { formatByteSize, estimate: () => ({ low: 1024, high: 3072, method: "c" }) });
    expect(shown(rows)[0]).toBe("PNG · Size unavailable → PNG, ≈ 2.0 KB* (Estimated size differs from original)");
  });

  it("falls back to the engine's calculated estimate for a video", () => {
    const value = comparisonRows(video(), engineComparisonDeps)[0]!.output[1]!;
    expect(value).toMatchObject({ changed: true, tooltip: "Estimated size differs from original" });
    expect(value.text).toMatch(/^≈ [\d.]+ (KB|MB)$/);
  });

  it("a trim to 4.5 s of a 12 s video is marked with the original duration; under 0.005 s it is not", () => {
    expect(shown(comparisonRows(video({ start: 2, end: 6.5 }), deps))[1]).toBe(
      "1280 × 720 · 12.00 s → 1280 × 720, 4.50 s* (Original duration: 12.00 s)",
    );
    expect(shown(comparisonRows(video({ start: 0.004, end: 12 }), deps))[1]).toBe(
      "1280 × 720 · 12.00 s → 1280 × 720, 12.00 s",
    );
  });

  it("a video leaving as an image sequence is marked, with no output duration", () => {
    const rows = comparisonRows(video({ format: "png", imageMode: "sequence" }), deps);
    expect(shown(rows).slice(0, 2)).toEqual([
      "MP4 · 2.0 KB → PNG sequence (ZIP)* (Changed from MP4), Size pending",
      "1280 × 720 · 12.00 s → 1280 × 720",
    ]);
  });

  it.each([
    ["a muted video", video({ mute: true }), "Stereo audio → No audio* (Original: Stereo audio)"],
    ["a video kept as it is", video(), "Stereo audio → Stereo audio"],
    ["a video down-mixed to mono", video({ audioChannels: 1 }), "Stereo audio → Mono audio* (Original: Stereo audio)"],
    [
      "a video with an audio layer",
      video({ layers: [{ kind: "audio", enabled: true } as never] }),
      "Stereo audio → Replacement / mixed audio* (Original: Stereo audio)",
    ],
    ["a silent video", video({}, { audio: false }), "No audio → "],
    ["a six-channel video to WAV", video({ format: "wav" }, { audioChannels: 6 }), "6-channel audio → 6-channel audio"],
    [
      "a six-channel video to M4A, mixed to stereo for AAC",
      video({ format: "m4a" }, { audioChannels: 6 }),
      "6-channel audio → Stereo audio* (Original: 6-channel audio)",
    ],
    [
      "a six-channel video to MP3, which refuses it",
      video({ format: "mp3" }, { audioChannels: 6 }),
      "6-channel audio → 6-channel audio",
    ],
    ["a video of unknown channels", video({}, { audioChannels: undefined }), "With audio → With audio"],
    ["a muted video to M4A", video({ format: "m4a", mute: true }), "Stereo audio → Stereo audio"],
  ])("%s: the audio row reads %s", (_, item, row) => {
    expect(shown(comparisonRows(item, deps))[2]).toBe(row);
  });

  it("an image has no audio row, and an audio output reads “Audio only”", () => {
    expect(comparisonRows(image(10), deps)).toHaveLength(2);
    expect(shown(comparisonRows(video({ format: "mp3" }), deps))[1]).toBe(
      "1280 × 720 · 12.00 s → Audio only* (Original: 1280 × 720), 12.00 s",
    );
  });

  it("a failing output-size calculation shows “Check dimensions”", () => {
    const rows = comparisonRows(image(10, {}, { resizeMode: "width", width: 0 }), deps);
    expect(rows[1]!.output[0]).toMatchObject({ text: "Check dimensions", changed: true });
  });

  it("leaves the output duration to the caller's control", () => {
    const rows = comparisonRows(image(10, {}, { format: "mp4" }), deps, true);
    expect(rows[1]!.output.at(-1)).toEqual({ text: "", changed: false, control: true });
  });
});

describe("joinedComparisonRows", () => {
  const joined = (fields: Partial<MediaItem>, format: ItemSettings["format"] = "mp4") =>
    ({
      ...video(),
      id: "joined-output",
      width: 1920,
      height: 1080,
      settings: { format } as ItemSettings,
      ...fields,
    }) as MediaItem;

  it.each<[string, MediaItem, Partial<JoinedPart>, string[]]>([
    [
      "a trimmed clip with its share",
      video(),
      { seconds: 4.5, bytes: 2048, sound: "Stereo audio" },
      [
        "MP4 · 2.0 KB → MP4, ≈ 2.0 KB (Estimated share of the joined file by duration. Individual clips are not exported separately.)",
        "1280 × 720 · 12.00 s → 1920 × 1080* (Original: 1280 × 720), 4.50 s* (Original duration: 12.00 s)",
        "Stereo audio → Stereo audio",
      ],
    ],
    [
      "a still image shown for 3 s without a share",
      image(2048),
      { seconds: 3, sound: "Black screen · no audio" },
      [
        "PNG · 2.0 KB → MP4* (Changed from PNG), Part of joined file",
        "1600 × 1200 → 1920 × 1080* (Original: 1600 × 1200), 3.00 s* (Original is a still image)",
        " → Black screen · no audio",
      ],
    ],
  ])("%s", (_, item, part, rows) => {
    const result = joinedComparisonRows(item, { output: joined({}), seconds: 0, sound: "", ...part }, deps);
    expect(shown(result)).toEqual(rows);
  });

  it("an audio join reads “Audio only” and marks silence filled in for a silent clip", () => {
    const rows = joinedComparisonRows(
      video({}, { audio: false }),
      { output: joined({ width: 0, height: 0 }, "m4a"), seconds: 12, sound: "Silence" },
      deps,
    );
    expect(shown(rows).slice(1)).toEqual([
      "1280 × 720 · 12.00 s → Audio only* (Original: 1280 × 720), 12.00 s",
      "No audio → Silence* (Original: No audio)",
    ]);
  });
});
