import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item.ts";
import { assistantItems, newAssistantPrompts, promptFor, setWorkflowPrompt, storePrompt } from "./workspace-binding.ts";

const item = (id: string, kind: MediaItem["kind"]) => ({ id, kind, file: new File([], id) }) as MediaItem;

describe("the assistant's items and request texts", () => {
  it.each<[string, boolean, string[]]>([
    ["a batch keeps its images", true, ["i"]],
    ["one file also offers its video", false, ["i", "v"]],
  ])("%s", (_, batch, ids) => {
    const targets = [item("i", "image"), item("v", "video"), item("a", "audio")];
    expect(assistantItems(targets, batch).map((i) => i.id)).toEqual(ids);
  });

  it("shows a file its own text, else the batch's when the batch text was typed for it", () => {
    const prompts = newAssistantPrompts();
    storePrompt(prompts, undefined, [item("a", "image"), item("b", "image")], "under 250 KB");
    expect([promptFor(prompts, undefined), promptFor(prompts, "a"), promptFor(prompts, "c")]).toEqual([
      "under 250 KB",
      "under 250 KB",
      "",
    ]);
    storePrompt(prompts, "a", [], "png");
    expect([promptFor(prompts, "a"), promptFor(prompts, "b"), promptFor(prompts, undefined)]).toEqual([
      "png",
      "under 250 KB",
      "under 250 KB",
    ]);
    // Emptied by a kept request, a file's own text still wins over the batch's.
    storePrompt(prompts, "a", [], "");
    expect(promptFor(prompts, "a")).toBe("");
  });

  it.each<[string, string[], string | undefined, string]>([
    ["one new file", ["a"], "a", "crop to square"],
    ["several new files", ["a", "b"], undefined, "crop to square"],
  ])("a workflow's request goes to %s", (_, ids, editedId, text) => {
    const prompts = newAssistantPrompts();
    setWorkflowPrompt(prompts, "crop to square", ids);
    expect(promptFor(prompts, editedId)).toBe(text);
    expect(promptFor(prompts, ids.at(-1))).toBe(text);
  });
});
