// The runs the assistant panel hands requests to but does not make itself: tested settings,
// pixel edits and the generative offer. The workspace passes them in; a run that is not given
// answers with the panel's own sentence instead of doing nothing.
import type { MediaItem } from "../../model/media-item.ts";
import type { SettingsPatch } from "../settings-patch.ts";
import type { EditRequest } from "./edit-request.ts";
import type { SettingsAfterPatch } from "./history.ts";

export type SettingsEdit = Extract<EditRequest, { kind: "settings" }>;
export type PixelEdit = Extract<EditRequest, { kind: "enhance" | "cutout" }>;

/** What one settings test measured and would apply. */
export interface TestedPatch {
  patch: SettingsPatch;
  bytes?: number;
  target?: number;
  width?: number;
  height?: number;
  format?: string;
}

/** One tested file: its settings when the test started and what the test gave. */
export interface RunRecord {
  source: MediaItem;
  before: MediaItem["settings"];
  test: TestedPatch;
}

export interface Problem {
  name: string;
  message: string;
}

/** The "Applied settings" box of a settings run. */
export interface AppliedBox {
  heading: string;
  lines: { name?: string; text: string }[];
}

/** What a run reads and writes of the panel while it works. */
export interface RunContext {
  /** The panel's image items (a settings or pixel run) or all its items. */
  items: MediaItem[];
  batch: boolean;
  signal: AbortSignal;
  /** The panel's items' ids now, sorted and joined: a run compares it with the one it started with. */
  scopeKey: () => string;
  settingsAfterPatch: SettingsAfterPatch;
  setStatus: (text: string) => void;
  log: (detail: string) => void;
  /** A short result under the heading; it folds the request box. */
  announce: (text: string) => void;
}

export interface SettingsRunOutcome {
  /** The records to apply; the panel hands them to the workspace. */
  records: RunRecord[];
  problems: Problem[];
  message?: string;
  applied?: AppliedBox;
  /** Given when the run succeeded throughout: the history entry's summary. */
  summary?: string;
}

export interface SettingsTests {
  /** A settings request run over the panel's image items. */
  run: (request: SettingsEdit, context: RunContext) => Promise<SettingsRunOutcome>;
  /** One file tested again in a replay, with the settings it is given. */
  test: (item: MediaItem, request: SettingsEdit, signal: AbortSignal) => Promise<TestedPatch>;
  /** The history line of a settings run's records. */
  summary: (records: readonly RunRecord[]) => string;
}

export interface RunOutcome {
  message?: string;
  problems?: Problem[];
  /** Images the run could not edit on the device: the generative edit is offered for them. */
  offer?: { items: MediaItem[]; reason: string };
}

/** Results of the panel's runs that are shown outside it, such as offered edited previews. */
export interface OutsideResults {
  /** They go whenever the panel clears its own results (a new request, a keystroke, an edit). */
  clear: () => void;
  /** What they report: the panel announces the announcement and shows the message in its own lines. */
  report: () => OutsideReport;
}

export interface OutsideReport {
  announcement: string;
  message: string;
}

export interface AssistantSeams {
  settings: SettingsTests;
  results?: OutsideResults;
  /** The local lighting and cutout edits; they make no history entry. */
  pixelEdit?: (request: PixelEdit, context: RunContext) => Promise<RunOutcome>;
  /** The offer to send the images to the image-edit service, with its reason. */
  generative?: (request: string, reason: string, context: RunContext) => Promise<RunOutcome>;
}
