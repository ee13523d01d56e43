// One workspace's generative edits: the reactive offer and run state that the confirmation box
// shows, and `offerFor`, the function the assistant panel calls for a request it cannot do on
// the device. The promise it answers settles when the offer ends: cancelled (by the box, or by
// the panel's own signal when it clears its results), or run to the end, with the run's
// message and problems.
import type { MediaItem } from "../../model/media-item";
import { createGenerativeEdits, initialGenerativeState, type EditedPreview } from "./generative-run";
import type { Fetch, LogPlace } from "./image-edit-client";

/** What the panel hands a run: its image items, its scope key, its abort signal and its lines. */
export interface OfferContext {
  items: MediaItem[];
  /** The panel works on the batch. */
  batch: boolean;
  signal: AbortSignal;
  scopeKey(): string;
  announce(text: string): void;
}

export interface OfferOutcome {
  message?: string;
  problems?: { name: string; message: string }[];
}

export interface SessionSeams {
  logActivity(place: LogPlace, detail: string): void;
  /** The workspace is busy. */
  busy(): boolean;
  fetch?: Fetch;
  /** The workspace's list of edited previews, where the returned images are offered to keep. */
  previews?: { count(): number; append(preview: EditedPreview<MediaItem>): void };
}

export function createGenerativeSession(seams: SessionSeams) {
  const state = $state(initialGenerativeState<MediaItem>());
  /** The edited previews that came back, when no workspace list takes them. */
  const previews = $state<EditedPreview<MediaItem>[]>([]);
  let problems: { name: string; message: string }[] = [];
  let context: OfferContext | null = null;
  let settle: ((outcome: OfferOutcome) => void) | null = null;
  let place = $state<LogPlace>("On device");
  let batchRun = $state(false);

  const finish = (outcome: OfferOutcome) => {
    settle?.(outcome);
    settle = null;
    context = null;
  };

  const edits = createGenerativeEdits<MediaItem>(state, {
    fetch: seams.fetch,
    // The engine's picture work loads with the first edit, not with the workspace.
    uploadPicture: async (...args) => (await import("./engine-roads")).uploadPicture(...args),
    imageSize: async (png) => (await import("./engine-roads")).imageSize(png),
    log: (where, detail) => seams.logActivity(where, detail),
    setPlace: (where) => (place = where),
    scopeKey: () => context?.scopeKey() ?? "",
    blocked: () => seams.busy() || state.busy,
    previewCount: () => seams.previews?.count() ?? previews.length,
    appendPreview: (preview) => (seams.previews ? seams.previews.append(preview) : previews.push(preview)),
    addProblem: (problem) => problems.push(problem),
    announce: (text) => context?.announce(text),
    objectUrl: (file) => URL.createObjectURL(file),
  });

  function cancel() {
    edits.cancel();
    finish({});
  }

  return {
    state,
    previews,
    get place() {
      return place;
    },
    /** The scope key of the panel that made the offer, now. */
    scopeKey: () => context?.scopeKey() ?? "",
    blocked: () => seams.busy() || state.busy,
    offerFor(request: string, reason: string, offered: OfferContext): Promise<OfferOutcome> {
      cancel();
      context = offered;
      problems = [];
      state.message = "";
      offered.signal.addEventListener("abort", cancel, { once: true });
      const outcome = new Promise<OfferOutcome>((resolve) => (settle = resolve));
      void edits.offer(offered.items, request, reason, offered.batch);
      return outcome;
    },
    cancel,
    /** A run over several images is going on: "Stop remaining edits" shows. */
    get batchRunning() {
      return state.running && batchRun;
    },
    async run() {
      batchRun = state.offer?.batch ?? false;
      await edits.run();
      if (state.message) finish({ message: state.message, problems: [...problems] });
    },
    stopRemaining: edits.stopRemaining,
  };
}

export type GenerativeSession = ReturnType<typeof createGenerativeSession>;
