import { describe, expect, it, vi } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { heldItem } from "../test-support";
import { videoItem } from "../assistant/test-items";
import { CutoutFailed } from "./cutout-failed";
import { keepLabel, keepPreviews } from "./keep";
import { runPixelEdit, type EditedPreview } from "./run";
import { checkCutoutCoverage } from "./cutout-failed";

function hooks(batch: boolean, controller = new AbortController()) {
  const log: string[] = [];
  const status: string[] = [];
  return {
    log,
    status,
    controller,
    hooks: {
      batch,
      signal: controller.signal,
      log: (d: string) => log.push(d),
      setStatus: (s: string) => status.push(s),
    },
  };
}

/** An edit that fails for the named items with the given errors and makes a small PNG otherwise. */
function editing(failures: Record<string, Error> = {}) {
  return vi.fn(async (item: MediaItem, kind: string) => {
    const failure = failures[item.id];
    if (failure) throw failure;
    return new File([new Uint8Array(1234)], `${item.id}-${kind}.png`, { type: "image/png" });
  });
}

const url = (file: File) => `blob:${file.name}`;

describe("runPixelEdit", () => {
  it("edits every image of a batch into a preview, logs each step and announces the previews", async () => {
    const run = hooks(true);
    const edit = editing();
    const items = [heldItem("a"), videoItem(320, 240, 4), heldItem("b")];
    const outcome = await runPixelEdit(items, "enhance", run.hooks, { edit, objectUrl: url });
    expect(edit.mock.calls.map(([item]) => item.id)).toEqual(["a", "b"]);
    expect(outcome.previews.map((p) => [p.source.id, p.file.name, p.url])).toEqual([
      ["a", "a-enhance.png", "blob:a-enhance.png"],
      ["b", "b-enhance.png", "blob:b-enhance.png"],
    ]);
    expect(run.log).toEqual([
      "Applying a local pixel edit. 0 API tokens.",
      `Created a-enhance.png (${(1234).toLocaleString()} bytes).`,
      `Created b-enhance.png (${(1234).toLocaleString()} bytes).`,
    ]);
    expect(run.status).toEqual(["Checking image 1 of 2…", "Checking image 2 of 2…", ""]);
    expect(outcome).toMatchObject({
      message: "2 local previews ready.",
      announcement: "2 edited previews ready to review",
      problems: [],
    });
    expect(outcome.offer).toBeUndefined();
  });

  it("one file reads “Working…” and “Local edit ready.”", async () => {
    const run = hooks(false);
    const outcome = await runPixelEdit([heldItem("a")], "cutout", run.hooks, { edit: editing(), objectUrl: url });
    expect(run.status).toEqual(["Working…", ""]);
    expect([outcome.message, outcome.announcement]).toEqual(["Local edit ready.", "Edited preview ready to review"]);
  });

  it("offers the generative edit for the failed cutouts only and lists other failures as problems", async () => {
    const run = hooks(true);
    const edit = editing({
      flat: new CutoutFailed(),
      busy: new CutoutFailed(),
      broken: new Error("Image decode failed."),
    });
    const items = ["flat", "ok", "busy", "broken"].map((id) => heldItem(id));
    const outcome = await runPixelEdit(items, "cutout", run.hooks, { edit, objectUrl: url });
    expect(outcome.previews.map((p) => p.source.id)).toEqual(["ok"]);
    expect(outcome.cutoutFailed.map((item) => item.id)).toEqual(["flat", "busy"]);
    expect(outcome.offer).toEqual({
      items: outcome.cutoutFailed,
      reason: "Local cutout could not isolate the subject in these images.",
    });
    expect(outcome.problems).toEqual([{ name: "broken.png", message: "Image decode failed." }]);
    expect(run.log).toContain("flat.png: This cutout works best with a solid background and a distinct subject.");
    expect([outcome.message, outcome.announcement]).toEqual(["1 local previews ready.", ""]);
  });

  it("says why when every cutout failed and nothing was made", async () => {
    const run = hooks(false);
    const edit = editing({ flat: new CutoutFailed() });
    const outcome = await runPixelEdit([heldItem("flat")], "cutout", run.hooks, { edit, objectUrl: url });
    expect(outcome.previews).toEqual([]);
    expect(outcome.problems).toEqual([]);
    expect(outcome.offer?.items.map((item) => item.id)).toEqual(["flat"]);
    expect([outcome.message, outcome.announcement]).toEqual([
      "This cutout works best with a solid background and a distinct subject.",
      "",
    ]);
  });

  it("stops quietly when aborted, dropping the edit under way", async () => {
    const run = hooks(true);
    const edit = vi.fn(async () => {
      run.controller.abort();
      return new File([], "x.png");
    });
    const outcome = await runPixelEdit([heldItem("a"), heldItem("b")], "enhance", run.hooks, { edit, objectUrl: url });
    expect(edit).toHaveBeenCalledTimes(1);
    expect(outcome.previews).toEqual([]);
    expect(run.log).toEqual(["Applying a local pixel edit. 0 API tokens."]);
    expect(outcome.message).toBe("");
  });
});

describe("checkCutoutCoverage", () => {
  it.each([
    [199, false],
    [200, true],
    [9800, true],
    [9801, false],
  ])("%i background pixels of 10,000 pass: %s", (background, passes) => {
    const check = () => checkCutoutCoverage(background, 10_000);
    if (passes) expect(check).not.toThrow();
    else expect(check).toThrow(CutoutFailed);
  });
});

describe("keepPreviews", () => {
  const previews = (...ids: string[]): EditedPreview[] =>
    ids.map((id) => ({ source: heldItem(id), file: new File([], `${id}-enhance.png`), url: `blob:${id}` }));

  it.each([
    [["a"], ["a"], [], "Edited version kept.", "Edited version kept"],
    [["a", "b"], ["a", "b"], [], "2 edited versions selected for export.", "2 edited versions kept"],
    [["a", "b", "c"], ["a", "b"], ["c"], "2 versions kept. 1 could not be added to the workspace.", ""],
    [["a", "b"], ["b"], ["a"], "1 version kept. 1 could not be added to the workspace.", ""],
  ])("offered %j, accepted %j", async (offered, accepted, left, message, announcement) => {
    const list = previews(...offered);
    const revoked: string[] = [];
    const outcome = await keepPreviews(
      list,
      async (files) => new Set(files.filter((file) => accepted.some((id) => file.name.startsWith(id)))),
      (u) => revoked.push(u),
    );
    expect(outcome.remaining.map((p) => p.source.id)).toEqual(left);
    expect(revoked).toEqual(accepted.map((id) => `blob:${id}`));
    expect([outcome.message, outcome.announcement]).toEqual([message, announcement]);
  });

  it("shows the workspace's message and keeps every preview when nothing could be added", async () => {
    const list = previews("a");
    const outcome = await keepPreviews(
      list,
      async () => Promise.reject(new Error("Could not add the edited versions.")),
      () => {},
    );
    expect(outcome).toEqual({ remaining: list, message: "Could not add the edited versions.", announcement: "" });
  });

  it.each([
    [false, 1, "Keep as new version"],
    [true, 1, "Keep 1 version"],
    [true, 3, "Keep 3 versions"],
  ])("the keep button on a batch %s with %i previews reads %s", (batch, count, label) => {
    expect(keepLabel(batch, count)).toBe(label);
  });
});
