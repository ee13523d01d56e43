// `renderPreview`: a real output of a part of the selection, made through the same dispatcher as
// the export, shown beside the source frame at the preview position, with a size estimate.
import { isImageFormat } from "../../model/formats.ts";
import type { ItemSettings, MediaItem } from "../../model/media-item.ts";
import type { PreviewResult } from "../../model/records.ts";
import { throwIfCancelled, abortError } from "../cancel.ts";
import type { PendingEstimate, SectionEncoder } from "../estimates/index.ts";
import { stillFrameTime } from "../frame-time.ts";
import { gifFrameRate } from "../gif/index.ts";
import { isImageSequence, sequenceFrameTimes } from "../sequence/index.ts";
import { PREVIEW_MESSAGES as MSG, PREVIEW_METHODS as METHOD } from "./messages.ts";
import { audioSection, gifSection, videoSection, type Section } from "./sections.ts";

/** A video file the engine reads back as if it were a source item. */
export interface ClipSource {
  kind: "video";
  inputFormat: string;
  file: Blob;
  width: number;
  height: number;
  duration: number;
}

export interface PreviewDeps<Picture = HTMLCanvasElement> {
  exportItem: SectionEncoder;
  /** The source picture of an item (or of an encoded clip) at a time. */
  sourceFrame(item: MediaItem | ClipSource, time: number): Promise<Picture>;
  /** The output picture at a time, at the output size, layers included. */
  outputFrame(item: MediaItem, settings: ItemSettings, time: number): Promise<Picture>;
  encodeImage(picture: Picture, settings: ItemSettings, signal?: AbortSignal): Promise<Blob>;
  decodeImage(file: Blob): Promise<Picture>;
  /** A PNG data URL of a picture, which is released afterwards. */
  pngDataUrl(picture: Picture): Promise<string> | string;
  dataUrl(file: Blob): Promise<string>;
  largestIcon(file: Blob): Promise<Blob>;
  /** An Opus section decoded once more into a WAV file of `length` seconds, which the web view can play. */
  toWav(file: Blob, length: number, signal?: AbortSignal): Promise<Blob>;
  /** The measured estimate around a section that is being encoded (`startSectionEstimate`). */
  startEstimate(item: MediaItem, settings: ItemSettings, section: Section, signal?: AbortSignal): PendingEstimate;
}

const AUDIO_FORMATS = new Set(["wav", "m4a", "ogg", "mp3"]);

function errorForm(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}

export function createPreviewRenderer<Picture>(deps: PreviewDeps<Picture>) {
  async function encodeSection(item: MediaItem, settings: ItemSettings, section: Section, signal?: AbortSignal) {
    const result = await deps.exportItem(item, { ...settings, ...section }, undefined, signal);
    if (!result.blob) throw new Error(MSG.noOutput);
    return { blob: result.blob, bytes: result.bytes };
  }

  function clipOf(item: MediaItem, settings: ItemSettings, file: Blob, duration: number): ClipSource {
    return {
      kind: "video",
      inputFormat: settings.format.toUpperCase(),
      file,
      width: item.width,
      height: item.height,
      duration,
    };
  }

  const selectionOf = (item: MediaItem, settings: ItemSettings): Section => ({
    start: settings.start,
    end: settings.end ?? item.duration,
  });

  async function audioPreview(item: MediaItem, settings: ItemSettings, position: number, signal?: AbortSignal) {
    const section = audioSection(selectionOf(item, settings), position);
    const estimating = deps.startEstimate(item, settings, section, signal);
    const encoded = await encodeSection(item, settings, section, signal);
    const ogg = settings.format === "ogg";
    const clip = ogg ? await deps.toWav(encoded.blob, section.end - section.start, signal) : encoded.blob;
    const estimate = await estimating(encoded.bytes);
    return { clip, ...section, note: ogg ? MSG.opusNote : MSG.audioNote, estimate };
  }

  async function stillVideoPreview(item: MediaItem, settings: ItemSettings, signal?: AbortSignal) {
    const encoded = await encodeSection(item, settings, selectionOf(item, settings), signal);
    const frame = await deps.sourceFrame(clipOf(item, settings, encoded.blob, settings.end - settings.start), 0);
    const output = await deps.pngDataUrl(frame);
    return { output, estimate: { low: encoded.bytes, high: encoded.bytes, method: METHOD.stillVideo } };
  }

  async function iconPreview(item: MediaItem, settings: ItemSettings, signal?: AbortSignal) {
    const encoded = await encodeSection(item, settings, selectionOf(item, settings), signal);
    const output = await deps.dataUrl(await deps.largestIcon(encoded.blob));
    return { output, estimate: { low: encoded.bytes, high: encoded.bytes, method: METHOD.icon } };
  }

  async function imagePreview(item: MediaItem, settings: ItemSettings, position: number, signal?: AbortSignal) {
    const frame = await deps.outputFrame(item, settings, position);
    const file = await deps.encodeImage(frame, settings, signal);
    throwIfCancelled(signal);
    const shownAsIs = settings.format === "jpg" || settings.format === "png";
    const output = shownAsIs ? await deps.dataUrl(file) : await deps.pngDataUrl(await deps.decodeImage(file));
    const sequence = isImageSequence(item, settings);
    const frames = sequence ? sequenceFrameTimes(item, settings).length : 1;
    const method = sequence ? METHOD.sequence : item.kind === "image" ? METHOD.stillImage : METHOD.videoFrame;
    const bytes = file.size * frames;
    return { output, estimate: { low: bytes, high: bytes, method } };
  }

  async function gifPreview(item: MediaItem, settings: ItemSettings, position: number, signal?: AbortSignal) {
    const selection = selectionOf(item, settings);
    const section = gifSection(selection, position, gifFrameRate(settings));
    const estimating = deps.startEstimate(item, settings, section, signal);
    const encoded = await encodeSection(item, settings, section, signal);
    const still = await encodeSection(
      item,
      settings,
      { start: position, end: Math.min(selection.end, position + 0.1) },
      signal,
    );
    const output = await deps.pngDataUrl(await deps.decodeImage(still.blob));
    const estimate = await estimating(encoded.bytes);
    return { output, clip: encoded.blob, ...section, estimate };
  }

  async function videoPreview(item: MediaItem, settings: ItemSettings, position: number, signal?: AbortSignal) {
    const section = videoSection(selectionOf(item, settings), position);
    const estimating = deps.startEstimate(item, settings, section, signal);
    const encoded = await encodeSection(item, settings, section, signal);
    const length = section.end - section.start;
    const [output, estimate] = await Promise.all([
      deps
        .sourceFrame(clipOf(item, settings, encoded.blob, length), position - section.start)
        .then((frame) => deps.pngDataUrl(frame)),
      estimating(encoded.bytes),
    ]);
    return { output, clip: encoded.blob, ...section, estimate };
  }

  function build(item: MediaItem, settings: ItemSettings, position: number, signal?: AbortSignal) {
    const { format } = settings;
    if (item.kind === "image" && (format === "mp4" || format === "webm"))
      return stillVideoPreview(item, settings, signal);
    if (AUDIO_FORMATS.has(format)) return audioPreview(item, settings, position, signal);
    if (format === "ico") return iconPreview(item, settings, signal);
    if (isImageFormat(format)) return imagePreview(item, settings, position, signal);
    if (format === "gif") return gifPreview(item, settings, position, signal);
    return videoPreview(item, settings, position, signal);
  }

  // The source frame of each file's last preview. A change of settings previews the same
  // position again, and taking a 1080p frame again (a decoder started, the frame decoded, then
  // encoded as PNG on the page's thread) took 100–150 ms beside the starting section encodes: the
  // new preview of a 1080p clip came about 85 ms later with it. Kept by file, so a removed file
  // takes its frame with it.
  const lastOriginals = new WeakMap<Blob, { facts: string; url: string }>();

  async function originalOf(item: MediaItem, position: number): Promise<string> {
    if (item.kind === "image" && !item.sourceId && item.preview) return item.preview;
    // A file without a picture (audio) has no source frame to show.
    if (!(item.width > 0)) return "";
    const { kind, inputFormat, width, height, duration, sourceId } = item;
    const facts = JSON.stringify([kind, inputFormat, width, height, duration, sourceId, position]);
    const last = item.file ? lastOriginals.get(item.file) : undefined;
    if (last?.facts === facts) return last.url;
    const url = await deps.pngDataUrl(await deps.sourceFrame(item, position));
    if (item.file) lastOriginals.set(item.file, { facts, url });
    return url;
  }

  return async function renderPreview(
    item: MediaItem,
    settings: ItemSettings,
    position: number,
    signal?: AbortSignal,
  ): Promise<PreviewResult> {
    throwIfCancelled(signal);
    if (item.kind === "video" && isImageFormat(settings.format) && !isImageSequence(item, settings)) {
      position = stillFrameTime(item, settings);
    }
    // The source frame and the output are independent: the output's encode starts beside it. A
    // source frame that cannot be taken still fails the preview, whatever the output does.
    const building = build(item, settings, position, signal).then(
      (built) => ({ built }),
      (error: unknown) => ({ error }),
    );
    const original = await originalOf(item, position);
    throwIfCancelled(signal);
    const outcome = await building;
    if ("built" in outcome) {
      throwIfCancelled(signal);
      return { original, ...outcome.built };
    }
    if (signal?.aborted) throw abortError();
    return { original, error: errorForm(outcome.error) };
  };
}
