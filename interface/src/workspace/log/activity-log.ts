// The processing log: what ran where, newest last, the last 100 entries kept. One record lives
// with the workspace state; the view (ProcessingLog.svelte) follows its fields.

export const activityLimit = 100;

/** Where a logged step ran: in the interface, or the image-edit service's own report. */
export type ActivityPlace = "On device" | "AI API";

export interface ActivityEntry {
  /** One more than the last entry held; 1 when none is held. */
  id: number;
  /** The local time of day of the step. */
  time: string;
  place: ActivityPlace;
  /** One or more sentences; may hold line breaks. */
  detail: string;
}

export interface ActivityLog {
  /** Oldest first, at most `activityLimit`. */
  entries: ActivityEntry[];
  /** Where work happens at the moment; a failed assistant run is logged under it. */
  active: ActivityPlace;
  /** Whether the disclosure is open. */
  open: boolean;
}

export function newActivityLog(): ActivityLog {
  return { entries: [], active: "On device", open: false };
}

/** Appends one entry, dropping the oldest beyond the limit; ids go on from the last one held. */
export function logActivity(log: ActivityLog, place: ActivityPlace, detail: string, now: Date = new Date()): void {
  const id = (log.entries.at(-1)?.id ?? 0) + 1;
  log.entries = [...log.entries, { id, time: now.toLocaleTimeString(), place, detail }].slice(-activityLimit);
}

/** The last item left the queue: the log empties and closes. */
export function clearActivityLog(log: ActivityLog): void {
  log.entries = [];
  log.open = false;
}

/** The disclosure's summary: "Processing log", and "(N)" straight after it while entries exist. */
export function logSummary(log: Pick<ActivityLog, "entries">): string {
  return log.entries.length > 0 ? `${LOG_TEXTS.title}(${log.entries.length})` : LOG_TEXTS.title;
}

export const LOG_TEXTS = {
  title: "Processing log",
  empty: "Run a request to see where it goes, what comes back, and any reported token usage.",
} as const;

/** Within this many pixels of its end, the list counts as following new entries. */
export const FOLLOW_SLACK_PX = 4;

/** Whether a scrolled list is at (or within the slack of) its end. */
export function atEnd(list: { scrollTop: number; clientHeight: number; scrollHeight: number }): boolean {
  return list.scrollHeight - list.scrollTop - list.clientHeight <= FOLLOW_SLACK_PX;
}
