import { describe, expect, it } from "vitest";
import { activityLimit, logActivity, type ActivityEntry } from "./activity";

describe("logActivity", () => {
  it("appends entries with rising ids and keeps only the newest beyond the limit", () => {
    const state: { activity: ActivityEntry[] } = { activity: [] };
    const at = new Date(2026, 0, 2, 9, 5, 7);
    for (let n = 1; n <= activityLimit + 2; n++) logActivity(state, "On device", `step ${n}`, at);
    expect(state.activity).toHaveLength(activityLimit);
    expect(state.activity[0]).toEqual({ id: 3, time: at.toLocaleTimeString(), place: "On device", detail: "step 3" });
    expect(state.activity.at(-1)!.id).toBe(activityLimit + 2);
    expect(new Set(state.activity.map((entry) => entry.id)).size).toBe(activityLimit);
  });
});
