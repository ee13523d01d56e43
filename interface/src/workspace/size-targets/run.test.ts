import { describe, expect, it } from "vitest";
import { encoderQuality } from "../../engine/still/encoder-quality";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { heldItem } from "../test-support";
import { appliedBox, changeLine, formatDecimalSize, runSummary, type RunRecord } from "./report";
import { runSizeTargets, type SizeRunHooks } from "./run";
import type { SettingsRequest, SizeTestDeps } from "./size-test";

const request: SettingsRequest = { kind: "settings", patch: {}, target: 250_000 };

/** Hooks over a live item list; `during(name)` runs while that item's test encodes. */
function setup(ids: string[], during: (name: string, items: MediaItem[]) => void = () => {}) {
  let items = ids.map((id) => heldItem(id));
  const log: string[] = [];
  const controller = new AbortController();
  const hooks: SizeRunHooks = {
    batch: true,
    signal: controller.signal,
    log: (d) => log.push(d),
    setStatus: () => {},
    scopeKey: () =>
      items
        .map((item) => item.id)
        .sort()
        .join(","),
  };
  const deps: SizeTestDeps = {
    hasTransparency: async () => false,
    renderFrame: async () => ({ width: 10, height: 10 }),
    encode: async (_f, _format, quality) => {
      const name = current;
      during(name, items);
      if (name === "broken.png") throw new Error("Image encoding failed.");
      return Math.round(quality * 400_000);
    },
    encoderQuality,
  };
  let current = "";
  const run = () =>
    runSizeTargets(items, request, hooks, {
      ...deps,
      renderFrame: async (item) => {
        current = item.name;
        return { width: 10, height: 10 };
      },
    });
  return {
    run,
    log,
    controller,
    replace: (next: MediaItem[]) => (items = next),
    get items() {
      return items;
    },
  };
}

describe("runSizeTargets", () => {
  it("tests every image, logs each result, applies all and makes a history entry", async () => {
    const s = setup(["a", "b"]);
    const outcome = await s.run();
    expect(s.log).toEqual([
      "Encoding in the browser and measuring each result against the requested settings.",
      `a.png → JPG, 10 × 10, ${(224_000).toLocaleString()} bytes.`,
      `b.png → JPG, 10 × 10, ${(224_000).toLocaleString()} bytes.`,
    ]);
    expect(outcome.applied.map((r) => r.test.patch)).toEqual([
      { format: "jpg", quality: 45 },
      { format: "jpg", quality: 45 },
    ]);
    expect(outcome.summary).toBe("2 files · PNG → JPG · Quality 75% → 45% · under 250 KB");
  });

  it("one image's failure does not stop the others; no history entry then", async () => {
    const s = setup(["broken", "b"]);
    const outcome = await s.run();
    expect(outcome.problems).toEqual([{ name: "broken.png", message: "Image encoding failed." }]);
    expect(outcome.applied.map((r) => r.source.id)).toEqual(["b"]);
    expect(s.log).toContain("broken.png: Image encoding failed.");
    expect(outcome.summary).toBeUndefined();
  });

  it("applies the others when one image's settings change during the batch, and reports it", async () => {
    const s = setup(["a", "b"], (name, items) => {
      if (name === "b.png") items[0]!.settings = { ...items[0]!.settings, quality: 40 } as ItemSettings;
    });
    const outcome = await s.run();
    expect(outcome.applied.map((r) => r.source.id)).toEqual(["b"]);
    expect(outcome.problems).toEqual([
      { name: "a.png", message: "Settings changed during testing. Run the request again to test this image." },
    ]);
    expect(outcome.summary).toBeUndefined();
  });

  it("a setting changed in place still disqualifies the image", async () => {
    const s = setup(["a"], (_, items) => (items[0]!.settings.width = 5));
    const outcome = await s.run();
    expect(outcome.applied).toEqual([]);
  });

  it("applies nothing when an image leaves the selection during the test", async () => {
    const s = setup(["a", "b"], (name, items) => {
      if (name === "a.png") s.replace(items.slice(1));
    });
    const outcome = await s.run();
    expect(outcome.message).toBe(
      "Selection changed. Run the request again to apply settings to the current selection.",
    );
    expect(outcome.applied).toEqual([]);
  });

  it("an abort ends the run without messages and drops the records gathered", async () => {
    const s = setup(["a", "b"], (name) => {
      if (name === "b.png") s.controller.abort();
    });
    const outcome = await s.run();
    expect(outcome).toEqual({ applied: [], problems: [], message: "" });
  });
});

describe("reporting", () => {
  it.each([
    [250_000, "250 KB"],
    [1_234_567, "1.23 MB"],
    [999_999, "1,000 KB"],
    [1_000_000, "1 MB"],
    [12_345, "12.35 KB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(formatDecimalSize(bytes)).toBe(text);
  });

  const before = { format: "png", start: 0, end: 0, resizeMode: "original", width: 4000 } as ItemSettings;
  const tested = (patch: Partial<ItemSettings>, format = "png", width = 4000) =>
    ({ patch, format, width, height: 3000, bytes: 1 }) as RunRecord["test"];

  it.each([
    ["a new format and quality", tested({ format: "jpg", quality: 60 }, "jpg"), "PNG → JPG · Quality 75% → 60%"],
    ["a width", tested({ resizeMode: "width", width: 1200 }, "png", 1200), "Resize to 1200 px wide"],
    ["the original dimensions already set", tested({ resizeMode: "original" }), "Current settings already match"],
    ["the current quality", tested({ quality: 75 }), "Current settings already match"],
  ])("%s", (_, test, line) => {
    expect(changeLine({ before, test })).toBe(line);
  });

  it("keeps original dimensions when the mode was another", () => {
    expect(changeLine({ before: { ...before, resizeMode: "width" }, test: tested({ resizeMode: "original" }) })).toBe(
      "Keep original dimensions",
    );
  });

  it("sums up differing lines and targets, and fills the applied box", () => {
    const a = heldItem("a");
    const records: RunRecord[] = [
      {
        source: a,
        before,
        test: { ...tested({ format: "jpg", quality: 60 }, "jpg"), bytes: 240_000, target: 250_000 },
      },
      { source: heldItem("b"), before, test: { ...tested({}), bytes: 90_000, target: 100_000 } },
    ];
    expect(runSummary(records)).toBe("2 files · Export settings updated");
    expect(runSummary(records.slice(0, 1))).toBe("1 file · PNG → JPG · Quality 75% → 60% · under 250 KB");
    expect(appliedBox(records, true)).toEqual({
      heading: "Applied settings to 2 images",
      lines: [
        { name: "a.png", text: " PNG → JPG · Quality 75% → 60% · 240 KB · under 250 KB" },
        { name: "b.png", text: " Current settings already match · 90 KB · under 100 KB" },
      ],
    });
    const single = appliedBox([{ ...records[1]!, test: { ...records[1]!.test, target: undefined } }], false);
    expect(single).toEqual({
      heading: "Applied settings to this file",
      lines: [{ text: " Current settings already match · 90 KB · test output" }],
    });
  });
});
