// What the assistant panel does with a typed request, an edited or deleted history entry, the
// keys of its request box and its folding, written into one panel state record that the panel's
// view shows. The workspace's part comes in through `PanelHost`, the runs made elsewhere through
// `AssistantSeams`, and focus moves through `PanelFocus`.
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { SettingsPatch } from "../settings-patch.ts";
import { parseGifEditRequest } from "./gif-commands.ts";
import {
  orderedReplay,
  plainCopy,
  settingsChange,
  settingsText,
  type HistoryEntry,
  type ReplayStep,
  type SettingsAfterPatch,
} from "./history.ts";
import { memeEdit } from "./meme-patch.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import { scopeKeyOf } from "./panel-texts.ts";
import { describeLocalMatch, parseRequestLocally } from "./rules.ts";
import type {
  AppliedBox,
  AssistantSeams,
  OutsideReport,
  Problem,
  RunContext,
  RunOutcome,
  RunRecord,
  SettingsEdit,
} from "./seams.ts";

export interface PanelState {
  history: HistoryEntry[];
  /** Index of the entry being edited. */
  editing: number | null;
  editText: string;
  /** The request box is hidden behind the heading toggle. */
  folded: boolean;
  busy: boolean;
  status: string;
  message: string;
  announcement: string;
  applied: AppliedBox | null;
  problems: Problem[];
}

export function initialPanelState(): PanelState {
  return {
    history: [],
    editing: null,
    editText: "",
    folded: false,
    busy: false,
    status: "",
    message: "",
    announcement: "",
    applied: null,
    problems: [],
  };
}

/** What the workspace gives the panel; read afresh at every step. */
export interface PanelHost {
  items: MediaItem[];
  batch: boolean;
  prompt: string;
  disabled: boolean;
  onPromptChange: (text: string) => void;
  log: (detail: string) => void;
  settingsAfterPatch: SettingsAfterPatch;
  onApply: (records: RunRecord[]) => void;
  onUpdateGif: (item: MediaItem, patch: SettingsPatch, newMeme: boolean) => void;
  onReplay: (steps: ReplayStep[]) => void;
}

export interface PanelFocus {
  box: () => void;
  entry: (index: number) => void;
  toggle: () => void;
  /** Whether the keyboard focus is inside the request box. */
  inBox: () => boolean;
}

/** The parts of a key press the request box acts on. */
export interface BoxKey {
  key: string;
  shiftKey: boolean;
  repeat: boolean;
  isComposing: boolean;
  keyCode: number;
  defaultPrevented: boolean;
  preventDefault: () => void;
}

const isAbort = (error: unknown, signal: AbortSignal | undefined) =>
  signal?.aborted === true || (error instanceof DOMException && error.name === "AbortError");
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function gifMessage(patch: SettingsPatch): string {
  if (patch.outputBackground !== undefined) return MSG.gifBackground;
  if (patch.colorEdit !== undefined) return MSG.gifColor;
  return MSG.gifFraming;
}

export function createPanelController(
  state: PanelState,
  host: () => PanelHost,
  seams: AssistantSeams,
  focus: PanelFocus,
) {
  let controller: AbortController | null = null;
  /** The panel's lines show what the outside results reported. */
  let showingOutside = false;

  const blocked = () => host().disabled || state.busy;
  const requestText = () => (state.editing !== null ? state.editText : host().prompt);
  const images = () => host().items.filter((item) => item.kind === "image");

  function say(message: string) {
    state.message = message;
    host().log(message);
  }

  function clearResults() {
    controller?.abort();
    controller = null;
    state.status = "";
    state.message = "";
    state.announcement = "";
    state.folded = false;
    state.applied = null;
    state.problems = [];
    showingOutside = false;
    seams.results?.clear();
  }

  function addEntry(entry: HistoryEntry) {
    state.history = [...state.history, entry];
    host().onPromptChange("");
    state.folded = false;
  }

  function announce(text: string) {
    const moveFocus = focus.inBox();
    state.announcement = text;
    state.folded = true;
    if (moveFocus) focus.toggle();
  }

  function context(items: MediaItem[], signal: AbortSignal): RunContext {
    const h = host();
    return {
      items,
      batch: h.batch,
      signal,
      scopeKey: () => scopeKeyOf(host().items),
      settingsAfterPatch: h.settingsAfterPatch,
      setStatus: (text) => (state.status = text),
      log: (detail) => host().log(detail),
      announce,
    };
  }

  /** Applies a meme or framing patch to one item at once; answers its settings from before. */
  function applyToItem(item: MediaItem, patch: SettingsPatch, newMeme: boolean): ItemSettings {
    const before = plainCopy(item.settings);
    host().onUpdateGif(item, patch, newMeme);
    return before;
  }

  function gifFraming(typed: string, text: string, item: MediaItem): boolean {
    let result;
    try {
      result = parseGifEditRequest(text, item);
    } catch (error) {
      say(messageOf(error));
      return true;
    }
    if (!result) return false;
    const before = applyToItem(item, result.patch as SettingsPatch, false);
    state.message = gifMessage(result.patch as SettingsPatch);
    host().log(result.summary);
    addEntry({
      summary: result.summary,
      request: typed,
      replay: { edit: { kind: "gif", command: text }, files: [settingsChange(item.id, before, item.settings)] },
    });
    return true;
  }

  function meme(typed: string, captions: string[]) {
    const { items, batch } = host();
    const [item] = items;
    if (batch || items.length !== 1 || item.kind !== "video") return say(MSG.memeScope);
    const made = memeEdit(item, captions);
    const before = applyToItem(item, made.patch, made.newMeme);
    addEntry({
      summary: made.summary,
      request: typed,
      replay: { edit: { kind: "meme", captions }, files: [settingsChange(item.id, before, item.settings)] },
    });
    say(made.shortened ? MSG.memeReady + MSG.memeShortened : MSG.memeReady);
  }

  async function settings(typed: string, edit: SettingsEdit) {
    const signal = controller!.signal;
    const outcome = await seams.settings.run(edit, context(images(), signal));
    if (signal.aborted) return;
    if (outcome.records.length > 0) host().onApply(outcome.records);
    state.applied = outcome.records.length > 0 ? (outcome.applied ?? null) : null;
    state.problems = outcome.problems;
    if (outcome.message) state.message = outcome.message;
    if (outcome.summary !== undefined && outcome.records.length > 0 && outcome.problems.length === 0) {
      const files = outcome.records.map((r) => settingsChange(r.source.id, r.before, r.source.settings));
      addEntry({ summary: outcome.summary, request: typed, replay: { edit, files } });
    }
  }

  async function elsewhere(run: Promise<RunOutcome> | undefined): Promise<RunOutcome> {
    if (!run) throw new Error(MSG.cannotRun);
    const outcome = await run;
    if (outcome.message) state.message = outcome.message;
    if (outcome.problems) state.problems = outcome.problems;
    return outcome;
  }

  /** Offers the generative edit; settles when the offer ends (cancelled, or run). */
  function offerGenerative(text: string, reason: string, items: MediaItem[], signal: AbortSignal) {
    const pending = seams.generative?.(text, reason, context(items, signal));
    return elsewhere(pending).then(
      () => undefined,
      (error) => say(messageOf(error)),
    );
  }

  async function replay(index: number, text: string | undefined) {
    const items = host().items;
    const key = scopeKeyOf(items);
    const before = new Map(items.map((item) => [item.id, settingsText(item.settings)]));
    controller = new AbortController();
    const signal = controller.signal;
    state.busy = true;
    state.status = MSG.reapplying;
    try {
      const result = await orderedReplay({
        history: state.history,
        index,
        text,
        items,
        settingsAfterPatch: host().settingsAfterPatch,
        signal,
        tests: seams.settings,
      });
      const now = host().items;
      const raced = scopeKeyOf(now) !== key || now.some((item) => before.get(item.id) !== settingsText(item.settings));
      if (raced) throw new Error(MSG.replayRaced);
      host().onReplay(result.steps);
      state.history = result.history;
      state.editing = null;
      state.editText = "";
      const done = text === undefined ? MSG.deleted : MSG.updated;
      say(result.later > 0 ? done + MSG.reappliedLater(result.later) : done);
      if (state.history.length > 0) focus.entry(Math.min(index, state.history.length - 1));
      else {
        state.folded = false;
        focus.box();
      }
    } catch (error) {
      if (!isAbort(error, signal)) say(messageOf(error));
    } finally {
      state.busy = false;
      state.status = "";
    }
  }

  async function run() {
    const typed = requestText();
    const text = typed.trim();
    if (blocked() || text === "") return;
    clearResults();
    host().log(MSG.request(text));
    const { items, batch } = host();
    if (items.length === 0) return say(MSG.noItems);
    if (state.editing !== null) return replay(state.editing, text);
    const [item] = items;
    if (!batch && items.length === 1 && item.kind === "video" && item.settings.format === "gif") {
      if (gifFraming(typed, text, item)) return;
    }
    const edit = parseRequestLocally(text);
    host().log(describeLocalMatch(edit));
    if (edit.kind === "unknown") return say(MSG.hint);
    if (edit.kind === "premium") {
      if (images().length === 0) return say(MSG.needsImage);
      controller = new AbortController();
      return offerGenerative(text, MSG.generativeReason, images(), controller.signal);
    }
    controller = new AbortController();
    const signal = controller.signal;
    state.busy = true;
    let offer: RunOutcome["offer"];
    try {
      if (edit.kind === "meme") meme(typed, edit.captions);
      else if (images().length === 0) say(MSG.needsImage);
      else if (edit.kind === "settings") await settings(typed, edit);
      else if (edit.kind === "enhance" || edit.kind === "cutout") {
        offer = (await elsewhere(seams.pixelEdit?.(edit, context(images(), signal)))).offer;
      }
    } catch (error) {
      if (!isAbort(error, signal)) say(messageOf(error));
    } finally {
      state.busy = false;
      state.status = "";
    }
    // Cutouts that failed on the device go on to the generative edit, under the same signal.
    if (offer && offer.items.length > 0 && !signal.aborted)
      void offerGenerative(text, offer.reason, offer.items, signal);
  }

  function cancelEdit() {
    const index = state.editing;
    state.editing = null;
    state.editText = "";
    clearResults();
    if (index !== null) focus.entry(index);
  }

  return {
    blocked,
    requestText,
    run,
    announce,
    /**
     * The outside results reported something new: the panel shows it as its own. When they
     * report nothing any more (their previews were discarded), the lines they filled go.
     */
    followOutside(report: OutsideReport) {
      const reports = report.announcement !== "" || report.message !== "";
      if (!reports && !showingOutside) return;
      showingOutside = reports;
      state.message = report.message;
      if (report.announcement !== "") announce(report.announcement);
      else {
        state.announcement = "";
        state.folded = false;
      }
    },
    cancelEdit,
    /** Every change of the request text clears the results. */
    changeText(text: string) {
      clearResults();
      if (state.editing !== null) state.editText = text;
      else host().onPromptChange(text);
    },
    startEdit(index: number) {
      if (blocked()) return;
      state.editing = index;
      state.editText = state.history[index].request;
      state.folded = false;
      focus.box();
    },
    deleteEntry() {
      if (state.editing === null || blocked()) return Promise.resolve();
      const index = state.editing;
      clearResults();
      return replay(index, undefined);
    },
    toggleFold() {
      if (state.editing !== null) return;
      if (state.folded) {
        state.folded = false;
        focus.box();
      } else state.folded = true;
    },
    /** The request box's keys; `coarse` on a touch-first pointer. */
    keydown(event: BoxKey, coarse: boolean) {
      if (event.key === "Escape" && state.editing !== null && !blocked()) {
        event.preventDefault();
        cancelEdit();
        return;
      }
      if (event.key !== "Enter" || coarse || event.shiftKey) return;
      if (event.isComposing || event.keyCode === 229 || event.defaultPrevented) return;
      event.preventDefault();
      if (!event.repeat) void run();
    },
    /** The panel goes: its run stops. */
    dispose() {
      controller?.abort();
      controller = null;
    },
  };
}

export type PanelController = ReturnType<typeof createPanelController>;
