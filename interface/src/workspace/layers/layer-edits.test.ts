import { describe, expect, it } from "vitest";
import type { Layer } from "../../model/layer";
import {
  anchorLabel,
  ANCHOR_GLYPHS,
  moveLayer,
  newFileLayer,
  newTextLayer,
  positionModePatch,
  updateLayer,
} from "./layer-edits";
import { appearanceSummary, audioSummary, layerTitle, positionSummary, timingSummary } from "./layer-texts";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const bytes = (count: number, name: string, text = "") =>
  new File([text || new Uint8Array(count)], name, { type: "application/octet-stream" });

describe("new layers", () => {
  it("starts a text layer at the bottom over the whole timeline", () => {
    const layer = newTextLayer(12.5);
    expect(layer.id).toMatch(UUID);
    expect(layer).toMatchObject({
      kind: "text",
      name: "Text overlay",
      enabled: true,
      start: 0,
      end: 12.5,
      x: 50,
      y: 90,
      opacity: 1,
      anchor: "bottom-center",
      padding: 5,
      text: "Your text",
      size: 6,
      color: "#ffffff",
      shadow: true,
    });
  });

  it.each([
    ["image", "logo.png", "", { anchor: "top-right", padding: 5, width: 25, x: 80, y: 20 }],
    ["audio", "music.wav", "", { gain: 0.5, mode: "mix", offset: 0 }],
    [
      "subtitles",
      "cues.srt",
      "1\n00:00:01,000 --> 00:00:02,500\nHello\n",
      {
        anchor: "bottom-center",
        padding: 5,
        size: 5,
        color: "#ffffff",
        shadow: true,
        cues: [{ start: 1, end: 2.5, text: "Hello" }],
      },
    ],
  ] as const)("makes a %s layer named after its file", async (kind, name, text, expected) => {
    const layer = await newFileLayer(kind, bytes(10, name, text), 8);
    expect(layer).toMatchObject({ kind, name, start: 0, end: 8, enabled: true, ...expected });
    if (kind !== "subtitles") expect(layer).toHaveProperty("file.name", name);
  });

  it.each([
    ["exactly 16,000,000 bytes passes", 16_000_000, undefined],
    ["one byte more is refused", 16_000_001, "Layer files must be smaller than 16 MB."],
  ])("%s", async (_, size, error) => {
    const made = newFileLayer("image", bytes(size, "big.png"), 5);
    if (error) await expect(made).rejects.toThrow(error);
    else await expect(made).resolves.toMatchObject({ kind: "image" });
  });

  it("passes on a subtitle file's own failure", async () => {
    await expect(newFileLayer("subtitles", bytes(0, "empty.srt", " "), 5)).rejects.toThrow("Use 1–5000 subtitle cues.");
  });
});

describe("editing the list", () => {
  const [a, b, c] = [newTextLayer(10), newTextLayer(10), newTextLayer(10)] as [Layer, Layer, Layer];

  it.each([
    ["a new start", { start: 2 }, 2],
    ["a new end", { end: 7 }, 7],
    ["the same start and a new end", { start: 0, end: 6 }, 6],
    ["a start and an end both new", { start: 1, end: 6 }, 1],
    ["the same times", { start: 0, end: 10 }, undefined],
    ["no times", { opacity: 0.5 }, undefined],
  ])("merges %s and seeks where it moved", (_, patch, seek) => {
    const update = updateLayer([a, b], b.id, patch);
    expect(update.layers[0]).toBe(a);
    expect(update.layers[1]).toMatchObject(patch);
    expect(update.seek).toBe(seek);
  });

  it("removes a field patched to undefined", () => {
    const { layers } = updateLayer([a], a.id, positionModePatch("manual", a as { padding?: number }));
    expect(layers[0]).not.toHaveProperty("anchor");
    expect(layers[0]).toMatchObject({ padding: 5 });
    expect(positionModePatch("preset", {})).toEqual({ anchor: "bottom-center", padding: 5 });
    expect(positionModePatch("preset", { padding: 12 })).toEqual({ anchor: "bottom-center", padding: 12 });
  });

  it.each([
    [0, -1, undefined],
    [2, 1, undefined],
    [0, 1, [b, a, c]],
    [2, -1, [a, c, b]],
  ] as const)("moves layer %i by %i", (index, delta, expected) => {
    expect(moveLayer([a, b, c], index, delta)).toEqual(expected);
  });
});

describe("layer texts", () => {
  const text = (value: string) => ({ ...newTextLayer(10), text: value }) as Layer;

  it.each([
    ["  Hello \n  world\t ", "Hello world"],
    ["   ", "Text overlay"],
    ["", "Text overlay"],
  ])("titles a text layer %j as %j", (value, title) => {
    expect(layerTitle(text(value))).toBe(title);
  });

  it.each([
    [0, 10, 10, "Full duration"],
    [0.004, 9.996, 10, "Full duration"],
    [2.5, 10, 10, "From 2.50s to end"],
    [0, 4, 10, "From start to 4.00s"],
    [1.234, 3.456, 10, "1.23s–3.46s"],
  ])("times %f–%f of %f as %j", (start, end, duration, summary) => {
    expect(timingSummary(start, end, duration)).toBe(summary);
  });

  it("sums up sound, position and appearance", async () => {
    const music = { ...(await newFileLayer("audio", bytes(1, "m.wav"), 5)), mode: "replace", gain: 1.25, offset: 2.5 };
    expect(audioSummary(music as never)).toBe("Replace original · 125% volume · 2.50s offset");
    const textLayer = newTextLayer(5) as never;
    expect(positionSummary(textLayer)).toBe("bottom-center, 5% padding");
    expect(positionSummary({ ...(textLayer as object), anchor: undefined, x: 30, y: 70 } as never)).toBe(
      "Manual · 30%, 70%",
    );
    expect(appearanceSummary({ ...(textLayer as object), opacity: 0.5, shadow: false } as never)).toBe(
      "#ffffff, 6% text · 50% opacity · shadow off",
    );
    const logo = await newFileLayer("image", bytes(1, "l.png"), 5);
    expect(appearanceSummary(logo as never)).toBe("25% width · 100% opacity");
  });

  it("names the nine anchors with their arrows", () => {
    expect(Object.values(ANCHOR_GLYPHS).join(" ")).toBe("↖ ↑ ↗ ← • → ↙ ↓ ↘");
    expect(anchorLabel("top-right")).toBe("Position top right");
    expect(anchorLabel("middle-center")).toBe("Position middle center");
  });
});
