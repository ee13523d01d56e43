// The processing log's entries: what ran where, newest last, the last 100 kept.

export const activityLimit = 100;

/** Where a logged step ran. */
export type ActivityPlace = "On device" | "AI API";

export interface ActivityEntry {
  /** Unique within the log; entries are keyed by it. */
  id: number;
  /** The local clock time of the step. */
  time: string;
  place: ActivityPlace;
  detail: string;
}

/** Appends one entry, dropping the oldest beyond the limit. */
export function logActivity(
  state: { activity: ActivityEntry[] },
  place: ActivityPlace,
  detail: string,
  now: Date = new Date(),
): void {
  const id = (state.activity.at(-1)?.id ?? 0) + 1;
  state.activity = [...state.activity, { id, time: now.toLocaleTimeString(), place, detail }].slice(-activityLimit);
}
