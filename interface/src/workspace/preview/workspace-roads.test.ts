import { describe, expect, it, vi } from "vitest";
import type { ItemSettings, MediaItem } from "../../model/media-item";
import { registerPreviewCommit } from "./commit";
import { DEFAULT_IMAGE_SECONDS, previewEstimateRoads, previewExportRoads } from "./workspace-roads";

vi.mock("../../engine/preview", () => ({
  renderPreview: vi.fn(async (item: MediaItem) => ({ original: "", note: String(item.sequenceSeconds) })),
}));

const context = {
  defaultImageSeconds: () => DEFAULT_IMAGE_SECONDS,
  sharedLayers: () => [],
  manySelected: () => false,
  effectiveLayers: (item: MediaItem) => item.settings.layers ?? [],
};

const still = (patch: Partial<MediaItem> = {}) =>
  ({
    id: "s",
    kind: "image",
    width: 10,
    height: 10,
    duration: 0,
    settings: { format: "mp4", start: 0, end: 0 },
    ...patch,
  }) as MediaItem;

describe("what previews give the workspace", () => {
  it("a still that becomes video lasts its own hold, else the default image duration, in exports and estimate previews alike", async () => {
    const { prepareJob } = previewExportRoads(context);
    const roads = previewEstimateRoads(prepareJob);
    const signal = new AbortController().signal;
    for (const [item, seconds] of [
      [still(), DEFAULT_IMAGE_SECONDS],
      [still({ sequenceSeconds: 4 }), 4],
    ] as const) {
      expect(prepareJob(item, item.settings).item.sequenceSeconds).toBe(seconds);
      expect(roads.holdOf(item)).toBe(seconds);
      const preview = await roads.renderPreview(item, item.settings, 0, signal);
      expect(preview.note).toBe(String(seconds));
    }
    const png = still({ settings: { format: "png", start: 0, end: 0 } as ItemSettings });
    expect(roads.holdOf(png)).toBeUndefined();
  });

  it("the export loop's position commit reaches the mounted comparison only", () => {
    const { commitPreviewPosition } = previewExportRoads(context);
    const commit = vi.fn();
    const withdraw = registerPreviewCommit(commit);
    commitPreviewPosition();
    withdraw();
    commitPreviewPosition();
    expect(commit).toHaveBeenCalledTimes(1);
  });
});
