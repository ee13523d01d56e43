// When the comparison asks for a new encoded preview: 350 ms after the last change of settings or
// position, the older render aborted. A new preview replaces the shown one only once its images
// are decoded; a failed one leaves the shown preview in place with the error beside it.
import type { ItemSettings, MediaItem } from "../../model/media-item";
import type { PreviewResult, SizeEstimate } from "../../model/records";
import { pageTimers, type Timers } from "../export/estimates";
import { errorText } from "../messages";
import { positionOf, previewCopy, previewKeyOf, type ShownPreview } from "./comparison-model";

export const PREVIEW_QUIET_MS = 350;

/** A joined output's sections: the sources' reference clip and the output clip, on the joined timeline. */
export type SectionRenderer = (
  position: number,
  signal: AbortSignal,
) => Promise<{ original: Blob; output: Blob; start: number; end: number }>;

export interface PreviewRoads {
  renderPreview(item: MediaItem, settings: ItemSettings, position: number, signal: AbortSignal): Promise<PreviewResult>;
  estimateOutputSize(item: MediaItem, settings: ItemSettings): SizeEstimate | undefined | null;
  /** The PNG data URL of a clip's frame at a time (`gif`: the clip is a GIF). */
  clipFrame(item: MediaItem, clip: Blob, duration: number, time: number, gif: boolean): Promise<string>;
  /** Resolves once an image address is decoded and ready to be shown. */
  decodeImage(url: string): Promise<void>;
  timers?: Timers;
  quietMs?: number;
}

/** What the panel shows; the scheduler writes it. */
export interface PreviewState {
  preview: ShownPreview | null;
  previewKey: string;
  loading: boolean;
  error: string;
}

export interface PreviewInputs {
  item: MediaItem;
  disabled: boolean;
  editedOutput?: string;
  stillDuration?: number;
  renderSection?: SectionRenderer;
  defaultImageSeconds: number;
}

export function createPreviewScheduler(state: PreviewState, roads: PreviewRoads) {
  const timers: Timers = roads.timers ?? pageTimers;
  const quiet = roads.quietMs ?? PREVIEW_QUIET_MS;
  let timer: unknown;
  let controller: AbortController | undefined;
  let lastId: string | undefined;

  function cancel(): void {
    if (timer !== undefined) timers.clearTimeout(timer);
    timer = undefined;
    controller?.abort();
    controller = undefined;
  }

  async function sectionPreview(copy: MediaItem, position: number, render: SectionRenderer, signal: AbortSignal) {
    const { original, output, start, end } = await render(position, signal);
    const t = Math.min(Math.max(position - start, 0), Math.max(0, end - start - 0.02));
    const gif = copy.settings.format === "gif";
    const [originalUrl, outputUrl] = await Promise.all([
      roads.clipFrame(copy, original, end - start, t, false),
      roads.clipFrame(copy, output, end - start, t, gif),
    ]);
    return { original: originalUrl, output: outputUrl, sourceClip: original, clip: output, start, end };
  }

  async function render(inputs: PreviewInputs, copy: MediaItem, position: number, key: string, signal: AbortSignal) {
    try {
      const result: ShownPreview = inputs.renderSection
        ? await sectionPreview(copy, position, inputs.renderSection, signal)
        : await roads.renderPreview(copy, copy.settings, position, signal);
      await Promise.all([result.original, result.output].filter((url): url is string => !!url).map(roads.decodeImage));
      if (signal.aborted) return;
      if (result.error && state.preview) {
        state.error = result.error;
      } else {
        state.preview = result;
        state.previewKey = key;
        state.error = result.error ?? "";
        if (!inputs.renderSection && result.estimate) inputs.item.estimate = result.estimate;
      }
      state.loading = false;
    } catch (error) {
      if (signal.aborted) return;
      state.error = errorText(error);
      state.loading = false;
    }
  }

  /** Call on every change of the item's settings or cursor, `disabled`, the still's duration, the edited output or the section renderer. */
  function update(inputs: PreviewInputs): void {
    cancel();
    const { item } = inputs;
    if (inputs.editedOutput) {
      state.loading = false;
      state.error = "";
      return;
    }
    const copy = previewCopy(item, inputs.stillDuration, inputs.defaultImageSeconds);
    const position = positionOf(item);
    const key = previewKeyOf(item);
    if (item.id !== lastId) {
      lastId = item.id;
      state.preview = null;
      state.previewKey = "";
    }
    state.error = "";
    if (!inputs.renderSection) {
      try {
        item.estimate = roads.estimateOutputSize(copy, copy.settings) ?? undefined;
      } catch {
        item.estimate = undefined;
      }
    }
    if (inputs.disabled || !(copy.width > 0)) {
      state.loading = false;
      return;
    }
    state.loading = true;
    const mine = new AbortController();
    controller = mine;
    timer = timers.setTimeout(() => {
      timer = undefined;
      void render(inputs, copy, position, key, mine.signal);
    }, quiet);
  }

  return { update, stop: cancel };
}
