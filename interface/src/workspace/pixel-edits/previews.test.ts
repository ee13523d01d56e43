import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { heldItem } from "../test-support";
import { CutoutFailed } from "./cutout-failed";
import { EditedPreviews } from "./previews.svelte";

const context = (items: MediaItem[]) => ({
  items,
  batch: true,
  signal: new AbortController().signal,
  log: () => {},
  setStatus: () => {},
});

function previewsOf(accept: (file: File) => boolean = () => true) {
  const revoked: string[] = [];
  const kept: string[][] = [];
  const previews = new EditedPreviews(
    async (files) => {
      kept.push(files.map((file) => file.name));
      return new Set(files.filter(accept));
    },
    {
      edit: async (item, kind) => {
        if (item.id === "flat") throw new CutoutFailed();
        return new File([], `${item.id}-${kind}.png`);
      },
      objectUrl: (file) => `blob:${file.name}`,
    },
    (url) => revoked.push(url),
  );
  return { previews, revoked, kept };
}

describe("EditedPreviews", () => {
  it("a new run revokes the earlier previews and offers the new ones, the first on show", async () => {
    const { previews, revoked } = previewsOf();
    await previews.run({ kind: "enhance" }, context([heldItem("a")]));
    previews.show(0);
    const answer = await previews.run({ kind: "cutout" }, context([heldItem("b"), heldItem("flat"), heldItem("c")]));
    expect(revoked).toEqual(["blob:a-enhance.png"]);
    expect(previews.list.map((p) => p.file.name)).toEqual(["b-cutout.png", "c-cutout.png"]);
    expect(previews.shown?.file.name).toBe("b-cutout.png");
    expect(answer).toMatchObject({ message: "2 local previews ready.", problems: [] });
    expect(answer.offer?.items.map((item) => item.id)).toEqual(["flat"]);
    previews.show(1);
    expect(previews.shown?.file.name).toBe("c-cutout.png");
  });

  it("keeping leaves what the workspace could not add on show, with the count kept", async () => {
    const { previews, kept, revoked } = previewsOf((file) => !file.name.startsWith("c"));
    await previews.run({ kind: "enhance" }, context(["a", "b", "c"].map((id) => heldItem(id))));
    previews.show(2);
    await previews.keep();
    expect(kept).toEqual([["a-enhance.png", "b-enhance.png", "c-enhance.png"]]);
    expect(revoked).toEqual(["blob:a-enhance.png", "blob:b-enhance.png"]);
    expect(previews.shown?.file.name).toBe("c-enhance.png");
    expect(previews.message).toBe("2 versions kept. 1 could not be added to the workspace.");
    previews.discard();
    expect([previews.list, previews.shown, previews.message]).toEqual([[], undefined, ""]);
    expect(revoked).toHaveLength(3);
  });

  it("shows the edit's progress while it runs and none afterwards", async () => {
    const seen: (number | undefined)[] = [];
    const previews: EditedPreviews = new EditedPreviews(async () => new Set(), {
      edit: async (item, kind, options) => {
        options.onProgress?.(0.5);
        seen.push(previews.progress);
        return new File([], `${item.id}-${kind}.png`);
      },
      objectUrl: () => "blob:x",
    });
    await previews.run({ kind: "enhance" }, context([heldItem("a")]));
    expect(seen).toEqual([0.5]);
    expect(previews.progress).toBeUndefined();
  });
});
