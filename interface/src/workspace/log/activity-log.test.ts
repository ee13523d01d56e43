import { describe, expect, it } from "vitest";
import {
  activityLimit,
  atEnd,
  clearActivityLog,
  logActivity,
  logSummary,
  newActivityLog,
  LOG_TEXTS,
} from "./activity-log";

describe("logActivity", () => {
  it("keeps the newest 100; the 101st entry drops the first and its id follows the last held", () => {
    const log = newActivityLog();
    const at = new Date(2026, 0, 2, 9, 5, 7);
    for (let n = 1; n <= activityLimit + 1; n++) logActivity(log, "On device", `step ${n}`, at);
    expect(log.entries).toHaveLength(activityLimit);
    expect(log.entries[0]).toEqual({ id: 2, time: at.toLocaleTimeString(), place: "On device", detail: "step 2" });
    expect(log.entries.at(-1)).toMatchObject({ id: 101, detail: "step 101" });
    logActivity(log, "AI API", "report", at);
    expect(log.entries.at(-1)).toMatchObject({ id: 102, place: "AI API" });
    expect(new Set(log.entries.map((entry) => entry.id)).size).toBe(activityLimit);
  });

  it("starts from id 1 again once emptied, closed and with its place kept", () => {
    const log = newActivityLog();
    logActivity(log, "On device", "a");
    log.open = true;
    log.active = "AI API";
    clearActivityLog(log);
    expect(log).toEqual({ entries: [], active: "AI API", open: false });
    logActivity(log, "On device", "b");
    expect(log.entries[0]!.id).toBe(1);
  });

  it("keeps a detail's line breaks as given", () => {
    const log = newActivityLog();
    logActivity(log, "On device", "first line\nsecond line");
    expect(log.entries[0]!.detail).toBe("first line\nsecond line");
  });
});

describe("the view's rules", () => {
  it.each([
    [0, LOG_TEXTS.title],
    [1, "Processing log(1)"],
    [100, "Processing log(100)"],
  ])("a log of %i entries has the summary %s", (count, summary) => {
    const entries = Array.from({ length: count }, (_, i) => ({
      id: i + 1,
      time: "",
      place: "On device" as const,
      detail: "",
    }));
    expect(logSummary({ entries })).toBe(summary);
  });

  it.each([
    [{ scrollTop: 600, clientHeight: 288, scrollHeight: 888 }, true],
    [{ scrollTop: 596, clientHeight: 288, scrollHeight: 888 }, true],
    [{ scrollTop: 595, clientHeight: 288, scrollHeight: 888 }, false],
    [{ scrollTop: 0, clientHeight: 288, scrollHeight: 200 }, true],
  ])("a list scrolled to %o follows new entries: %s", (list, follows) => {
    expect(atEnd(list)).toBe(follows);
  });
});
