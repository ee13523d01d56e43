// The rows of a file's comparison, original against output, with every output value that the
// export changes marked. Pure: the component draws what this answers.
import { isAudioFormat, isImageFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import type { SizeEstimate } from "../../model/records";
import { estimateOutputSize, formatByteSize, mixedDownChannels, outputDimensions } from "../../engine/estimates";
import { isImageSequence } from "../../engine/sequence/frames";
import { COMPARISON_TEXTS as T } from "./texts";

/** One output value; `tooltip` goes with it whether or not it is marked. */
export interface OutputValue {
  text: string;
  changed: boolean;
  tooltip?: string;
  /** The caller's duration control takes this value's place. */
  control?: boolean;
}

export interface ComparisonRow {
  key: "format" | "dimensions" | "audio";
  original: string;
  /** Joined by " · ". */
  output: OutputValue[];
  /** The narrow layout's arrow before the output (in the audio row only when both sides have a text). */
  arrow: boolean;
}

/** This file's part of a joined output. */
export interface JoinedPart {
  output: MediaItem;
  seconds: number;
  bytes?: number;
  /** One or two parts joined by " · ". */
  sound: string;
  durationControl?: boolean;
}

export interface ComparisonDeps {
  formatByteSize(bytes: number): string;
  /** The calculated size estimate of the item's settings, when the item holds none. */
  estimate?(item: MediaItem): SizeEstimate | undefined;
}

/** The engine's size text and calculated estimate. */
export const engineComparisonDeps: ComparisonDeps = {
  formatByteSize,
  estimate: (item) => estimateOutputSize(item, item.settings),
};

const normalFormat = (format: string) => {
  const lower = format.toLowerCase();
  return lower === "jpeg" ? "jpg" : lower;
};

function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1) : "";
}

/** The item's input format, else its name's extension, else "Unknown". */
export function inputFormatOf(item: Pick<MediaItem, "inputFormat" | "name">): string {
  return item.inputFormat || extensionOf(item.name) || T.unknownFormat;
}

export function channelsText(count: number | undefined): string {
  if (count === 1) return T.mono;
  if (count === 2) return T.stereo;
  if (count === undefined) return T.withAudio;
  return T.channels(count);
}

function sourceBytes(item: MediaItem): number | undefined {
  return item.sourceId !== undefined ? item.sourceBytes : (item.file?.size ?? item.sourceBytes);
}

function originalDims(item: MediaItem): string {
  return item.width > 0 ? `${item.width} × ${item.height}` : T.audioSource;
}

function originalAudio(item: MediaItem): string {
  if (item.audio) return channelsText(item.audioChannels);
  return item.kind === "video" ? T.noAudio : "";
}

const durationDiffers = (a: number, b: number) => Math.abs(a - b) >= 0.005;

function rowsOf(
  original: string[],
  format: OutputValue[],
  dims: OutputValue[],
  audio: [string, OutputValue | undefined],
) {
  const rows: ComparisonRow[] = [
    { key: "format", original: original[0]!, output: format, arrow: true },
    { key: "dimensions", original: original[1]!, output: dims, arrow: true },
  ];
  const [before, after] = audio;
  if (before || after) {
    rows.push({ key: "audio", original: before, output: after ? [after] : [], arrow: Boolean(before && after) });
  }
  return rows;
}

function originalColumn(item: MediaItem, deps: ComparisonDeps) {
  const bytes = sourceBytes(item);
  const size = bytes !== undefined ? deps.formatByteSize(bytes) : T.sizeUnavailable;
  const format = inputFormatOf(item).toUpperCase();
  const duration = item.duration > 0 ? ` · ${T.seconds(item.duration)}` : "";
  return { format, size, line: [`${format} · ${size}`, `${originalDims(item)}${duration}`] };
}

/** The rows of one file's own output; `durationControl` when a control shows the output duration. */
export function comparisonRows(item: MediaItem, deps: ComparisonDeps, durationControl = false): ComparisonRow[] {
  const settings = item.settings;
  const original = originalColumn(item, deps);

  const sequence = isImageSequence(item, settings);
  const formatValue: OutputValue = {
    text: settings.format.toUpperCase() + (sequence ? T.sequence : ""),
    changed: sequence || normalFormat(original.format) !== normalFormat(settings.format),
  };
  if (formatValue.changed) formatValue.tooltip = T.changedFrom(original.format);

  const estimate = item.estimate ?? deps.estimate?.(item);
  let outputSize: string | undefined;
  let sizeText: string = T.sizePending;
  if (item.result) sizeText = outputSize = deps.formatByteSize(item.result.bytes);
  else if (estimate) {
    outputSize = deps.formatByteSize((estimate.low + estimate.high) / 2);
    sizeText = T.about(outputSize);
  }
  const sizeValue: OutputValue = { text: sizeText, changed: outputSize !== undefined && outputSize !== original.size };
  if (sizeValue.changed) sizeValue.tooltip = item.result ? T.exportedDiffers : T.estimatedDiffers;

  let dims: string;
  if (isAudioFormat(settings.format) || item.width <= 0) dims = T.audioOnly;
  else {
    try {
      const { width, height } = outputDimensions(item, settings);
      dims = `${width} × ${height}`;
    } catch {
      dims = T.checkDimensions;
    }
  }
  const dimsValue: OutputValue = { text: dims, changed: item.width > 0 && dims !== originalDims(item) };
  if (dimsValue.changed) dimsValue.tooltip = T.originalIs(originalDims(item));
  const dimsRow = [dimsValue];
  if (durationControl) dimsRow.push({ text: "", changed: false, control: true });
  else if (item.duration > 0 && !isImageFormat(settings.format)) {
    const selection = (settings.end ?? item.duration) - settings.start;
    const changed = durationDiffers(selection, item.duration);
    dimsRow.push({
      text: T.seconds(selection),
      changed,
      ...(changed ? { tooltip: T.originalDuration(T.seconds(item.duration)) } : {}),
    });
  }

  const audioLayer = (settings.layers ?? []).some((layer) => layer.kind === "audio" && layer.enabled);
  const muted = settings.mute === true && !isAudioFormat(settings.format);
  const sound = !isImageFormat(settings.format) && settings.format !== "gif" && (audioLayer || (item.audio && !muted));
  // The channels the output is made with: the setting's, else the source's (mixed down where
  // the output's encoder takes fewer).
  const channels = settings.audioChannels ?? mixedDownChannels(settings.format, item.audioChannels);
  let audioText = "";
  if (audioLayer && sound) audioText = T.mixedAudio;
  else if (sound) audioText = channelsText(channels ?? item.audioChannels);
  else if (item.audio) audioText = T.noAudio;
  const before = originalAudio(item);
  const audioChanged =
    audioLayer || item.audio !== sound || (sound && channels !== undefined && channels !== item.audioChannels);
  const audioValue: OutputValue | undefined = audioText
    ? {
        text: audioText,
        changed: audioChanged,
        ...(audioChanged ? { tooltip: T.originalIs(before || T.noAudio) } : {}),
      }
    : undefined;

  return rowsOf(original.line, [formatValue, sizeValue], dimsRow, [before, audioValue]);
}

/** The rows of a file as part of a joined output. */
export function joinedComparisonRows(item: MediaItem, part: JoinedPart, deps: ComparisonDeps): ComparisonRow[] {
  const original = originalColumn(item, deps);
  const joinedFormat = part.output.settings.format;
  const formatChanged = normalFormat(original.format) !== normalFormat(joinedFormat);
  const formatValue: OutputValue = {
    text: joinedFormat.toUpperCase(),
    changed: formatChanged,
    ...(formatChanged ? { tooltip: T.changedFrom(original.format) } : {}),
  };
  const share = part.bytes !== undefined ? deps.formatByteSize(part.bytes) : undefined;
  const sizeValue: OutputValue =
    share === undefined
      ? { text: T.partOfJoined, changed: false }
      : { text: T.about(share), changed: share !== original.size, tooltip: T.shareTip };

  const output = part.output;
  const dims = output.width > 0 ? `${output.width} × ${output.height}` : T.audioOnly;
  const dimsChanged = (item.width > 0 || output.width > 0) && dims !== originalDims(item);
  const dimsRow: OutputValue[] = [
    { text: dims, changed: dimsChanged, ...(dimsChanged ? { tooltip: T.originalIs(originalDims(item)) } : {}) },
  ];
  if (part.durationControl) dimsRow.push({ text: "", changed: false, control: true });
  else {
    const changed = durationDiffers(part.seconds, item.duration);
    const tooltip = item.duration > 0 ? T.originalDuration(T.seconds(item.duration)) : T.originalStill;
    dimsRow.push({ text: T.seconds(part.seconds), changed, ...(changed ? { tooltip } : {}) });
  }

  const before = originalAudio(item);
  const [first] = part.sound.split(" · ");
  const soundChanged = Boolean(first) && first !== before && first !== T.blackScreen;
  const audioValue: OutputValue | undefined = part.sound
    ? {
        text: part.sound,
        changed: soundChanged,
        ...(soundChanged ? { tooltip: T.originalIs(before || T.noAudio) } : {}),
      }
    : undefined;
  return rowsOf(original.line, [formatValue, sizeValue], dimsRow, [before, audioValue]);
}
