// What the Export Settings panel and the file editor's tabs offer for their targets, and the
// texts they show. Pure: the components only lay these out and hand each choice to the patch.

import { estimateOutputSize } from "../../engine/estimates";
import { AUDIO_SAMPLE_RATES, SETTING_DEFAULTS, SETTING_LIMITS } from "../../model/defaults";
import type { OutputFormat } from "../../model/formats";
import type { AudioPreset, ItemSettings, MediaItem, VideoBitrateMode } from "../../model/media-item";
import type { EditorTab } from "../state";
import { currentOutputSize, type SettingsPatch } from "../settings-patch";
import { formatHint, hasAudio, hasPicture } from "./format-options";
import { MP3_MESSAGES } from "../../engine/mp3/messages";

type Target = Pick<
  MediaItem,
  | "kind"
  | "width"
  | "height"
  | "duration"
  | "audio"
  | "inputFormat"
  | "settings"
  | "videoFormatNotice"
  | "frameRate"
  | "videoBitrate"
  | "audioBitrate"
  | "audioRate"
  | "audioChannels"
  | "sourceId"
  | "estimate"
>;

const SOUND_FORMATS: ReadonlySet<string> = new Set(["wav", "m4a", "ogg", "mp3"]);
const IMAGE_FORMATS: ReadonlySet<string> = new Set(["png", "jpg", "webp", "avif", "ico"]);
const AUDIO_SETTING_FORMATS: ReadonlySet<string> = new Set(["wav", "m4a", "ogg", "mp3", "mp4", "webm"]);
const QUALITY_FORMATS: ReadonlySet<string> = new Set(["mp4", "webm", "jpg", "webp", "avif"]);
const isVideoFormat = (format: string) => format === "mp4" || format === "webm";
const isOpus = (format: string) => format === "ogg" || format === "webm";

/** At most two decimals, no trailing zeros, no thousands separators. */
export function shortNumber(value: number): string {
  return String(Number(value.toFixed(2)));
}

type SourceFact = "audioBitrate" | "audioRate" | "audioChannels" | "videoBitrate" | "frameRate";

function factText(fact: SourceFact, value: number): string {
  switch (fact) {
    case "audioChannels":
      return value === 1 ? "Mono (1 channel)" : value === 2 ? "Stereo (2 channels)" : `${value} channels`;
    case "audioRate":
      return `${shortNumber(value)} Hz`;
    case "frameRate":
      return `${shortNumber(value)} fps`;
    default:
      return `${shortNumber(value / 1_000)} kb/s`;
  }
}

/** "Original · …" for a source fact over the targets; values that read alike are one value. */
export function originalText(targets: readonly Pick<Target, SourceFact>[], fact: SourceFact): string {
  if (targets.length === 0 || targets.some((item) => item[fact] === undefined)) return "Original · unavailable";
  const texts = new Set(targets.map((item) => factText(fact, item[fact]!)));
  if (texts.size > 1) return "Original · varies by file";
  return `Original · ${[...texts][0]}`;
}

export interface Choice<V> {
  value: V;
  label: string;
  disabled?: boolean;
}

export const AUDIO_PRESETS: readonly Choice<AudioPreset>[] = [
  { value: "original", label: "Original bitrate where supported" },
  { value: "small", label: "Smaller file · 64 kb/s" },
  { value: "balanced", label: "Balanced · 128 kb/s" },
  { value: "high", label: "High quality · 256 kb/s" },
];
const CUSTOM_PRESET: Choice<AudioPreset> = { value: "custom", label: "Custom", disabled: true };

/** The patch of an "Audio quality" choice. */
export function audioPresetPatch(preset: AudioPreset): SettingsPatch {
  const bitrate = { original: undefined, small: 64_000, high: 256_000 }[preset as string] ?? 128_000;
  return { audioPreset: preset, audioBitrate: preset === "original" ? undefined : bitrate };
}

export const AUDIO_BITRATES_KBPS = [32, 48, 64, 96, 128, 192, 256, 320] as const;

/** The patch of an "Audio bitrate · kb/s" choice (0 is the source's own). */
export function audioBitratePatch(kbps: number): SettingsPatch {
  return { audioPreset: "custom", audioBitrate: kbps === 0 ? undefined : kbps * 1_000 };
}

/** The patch of a "Video bitrate" choice. */
export function videoModePatch(mode: VideoBitrateMode): SettingsPatch {
  return { videoBitrateMode: mode, videoBitrate: mode === "custom" ? SETTING_DEFAULTS.customVideoBitrate : undefined };
}

/** Moving the quality slider: the video bitrate follows it from then on. */
export function qualityPatch(quality: number): SettingsPatch {
  return { quality, videoBitrateMode: "quality", videoBitrate: undefined };
}

export interface AudioBlock {
  presets: Choice<AudioPreset>[];
  preset: AudioPreset;
  /** The preset select is off for WAV (and while exporting). */
  presetDisabled: boolean;
  sourceHint: string;
  /** Absent for WAV. */
  bitrates?: Choice<number>[];
  bitrate: number;
  sampleRates: Choice<number>[];
  sampleRate: number;
  sampleRateFixed: boolean;
  channels: Choice<number>[];
  channelCount: number;
  /** The MP3 road's refusal, shown before exporting when a target would meet it. */
  channelsProblem?: string;
}

export interface VideoBlock {
  hint: string;
  modes: Choice<VideoBitrateMode>[];
  mode: VideoBitrateMode;
  /** With "custom": the number field's value in kb/s. */
  customKbps?: number;
}

export type FormatOptionsBlock =
  | { kind: "quality"; quality: number; hint: string }
  | {
      kind: "gif";
      /** The frame rate field; a combined slideshow has none, each image holding for its duration. */
      fpsShown: boolean;
      fps: number | undefined;
      colors: number;
      loop: string;
      repeat: number | undefined;
      dither: boolean;
    }
  | { kind: "lossless" }
  | { kind: "edit-a-file" }
  | { kind: "none" };

export interface ResizeBlock {
  mode: string;
  width: number | undefined;
  height: number | undefined;
  aspectLocked: boolean;
  fit: string;
}

export interface PanelModel {
  mp3Note: boolean;
  containerHint?: string;
  notices: string[];
  kindHint: string;
  /** Where the image options of a later step plug in. */
  imageOptions: "video-to-image" | "image" | null;
  audio?: AudioBlock;
  video?: VideoBlock;
  formatOptions: FormatOptionsBlock;
  gifHint?: string;
  jpegHint: boolean;
  resize?: ResizeBlock;
  estimateNote?: string;
}

export const PANEL_TEXTS = {
  /** Before a figure arrives for an output whose size can be calculated. */
  targetBitrate: "Target bitrate · approximate, not a size guarantee",
  mp3: "MP3 is encoded locally. Bitrates use the nearest supported MP3 rate. Source files are currently limited to 5 minutes and 32 MB. Audio layer mixes support up to 60 seconds.",
  containerOriginal:
    "“Original” identifies the input container format; video is still re-encoded using the displayed output codec.",
  containerUnsupported:
    "Some original containers cannot be exported here. A supported output format is selected instead.",
  audioQuality: "Audio quality",
  advancedAudio: "Advanced audio",
  audioBitrate: "Audio bitrate · kb/s",
  sampleRate: "Sample rate",
  channels: "Channels",
  audioHint:
    "Original bitrate is measured from source packets; it is a target when re-encoding, not a promise of equal quality or size. Unsupported or unavailable source bitrates use a 128 kb/s compressed target. Codec follows the output format. WAV is uncompressed 16-bit PCM. Unsupported encoder settings fail explicitly; no tracks are silently removed.",
  advancedVideo: "Advanced video",
  videoBitrate: "Video bitrate",
  customVideoBitrate: "Output video bitrate · kb/s",
  videoHint:
    "Original uses the measured source bitrate as an encoding target. If unavailable or outside 40–20000 kb/s, the quality slider determines the target. Resize settings determine output dimensions. Native and layered video output currently uses 30 fps; source frame rate is shown for reference.",
  smallerFile: "Smaller file",
  higherQuality: "Higher quality",
  quality: (q: number) => `Quality / compression · ${q}`,
  gifFps: "Frames per second",
  gifColors: "Colors",
  gifLooping: "Looping",
  gifRepeats: "Repeats after first play",
  gifDither: "Smooth color transitions (dithering)",
  lossless: "Lossless output · no quality/compression setting is needed.",
  editAFile: "Edit a file to see options for its output format.",
  jpeg: "JPEG flattens transparent areas onto the background color (white by default for photos).",
  resizeSelected: "Resize / crop selected files",
  resizeBy: "Resize by",
  batchWidth: "Width · pixels",
  batchHeight: "Height · pixels",
  lockAspect: "Lock aspect ratio · link width and height",
  fitTo: "Fit to dimensions",
  batchResizeHint: "Applies to the selected files. Automatic dimensions preserve each file’s proportions.",
} as const;

export const GIF_LOOPS: readonly Choice<string>[] = [
  { value: "forever", label: "Loop forever" },
  { value: "once", label: "Play once" },
  { value: "repeat", label: "Repeat a set number of times" },
];

export const RESIZE_MODES: readonly Choice<string>[] = [
  { value: "original", label: "Keep original · no resizing" },
  { value: "width", label: "Width · automatic height" },
  { value: "height", label: "Height · automatic width" },
  { value: "both", label: "Width and height" },
];

export const BATCH_FITS: readonly Choice<string>[] = [
  { value: "contain", label: "Fit inside · padding" },
  { value: "cover", label: "Crop to fill · centered" },
  { value: "fill", label: "Stretch" },
];

/** "GIF has no audio. Up to 15 seconds, …" for the shown settings. */
export function gifHint(settings: Pick<ItemSettings, "gifFps" | "gifColors">): string {
  const fps = settings.gifFps ?? SETTING_DEFAULTS.gifFps;
  const colors = settings.gifColors ?? SETTING_DEFAULTS.gifColors;
  return `GIF has no audio. Up to 15 seconds, 640px wide, 960px high, ${fps} fps and ${colors} colors per frame. Up to 300 frames total.`;
}

function qualityHint(targets: readonly Target[]): string {
  const formats = targets.map((item) => item.settings.format);
  const lead = formats.every((f) => f === "jpg" || f === "webp" || f === "avif")
    ? "Controls image compression."
    : formats.every(isVideoFormat)
      ? "Controls the video encoder bitrate."
      : "Controls JPEG compression and video bitrate.";
  const videos = targets.every((item) => item.kind === "video");
  return `${lead} Preview and size estimate update automatically. ${videos ? "Moving this slider overrides the original video bitrate target." : ""}`;
}

function audioBlock(targets: readonly Target[], shown: ItemSettings, format: string): AudioBlock {
  const wav = format === "wav";
  const opus = isOpus(format);
  const preset = shown.audioPreset ?? SETTING_DEFAULTS.audioPreset;
  const bitrateText = originalText(targets, "audioBitrate");
  const kbps = shown.audioBitrate !== undefined ? shown.audioBitrate / 1_000 : 0;
  return {
    presets: preset === "custom" ? [...AUDIO_PRESETS, CUSTOM_PRESET] : [...AUDIO_PRESETS],
    preset,
    presetDisabled: wav,
    sourceHint: `Source bitrate: ${bitrateText}.`,
    bitrates: wav
      ? undefined
      : [{ value: 0, label: bitrateText }, ...AUDIO_BITRATES_KBPS.map((value) => ({ value, label: String(value) }))],
    bitrate: (AUDIO_BITRATES_KBPS as readonly number[]).includes(kbps) ? kbps : 0,
    sampleRates: [
      { value: 0, label: originalText(targets, "audioRate") + (opus ? " → Opus output: 48000 Hz" : "") },
      ...AUDIO_SAMPLE_RATES.map((value) => ({ value, label: `${value} Hz` })),
    ],
    sampleRate: shown.audioSampleRate ?? 0,
    sampleRateFixed: opus,
    channels: [
      { value: 0, label: originalText(targets, "audioChannels") },
      { value: 1, label: "Mono · mix channels together" },
      { value: 2, label: "Stereo" },
    ],
    channelCount: shown.audioChannels ?? 0,
    ...(targets.some(mp3KeepsSurround) ? { channelsProblem: MP3_MESSAGES.channels } : {}),
  };
}

/** MP3 takes mono or stereo only: a source of more channels needs a choice of channels first. */
function mp3KeepsSurround(item: Target): boolean {
  return item.settings.format === "mp3" && item.settings.audioChannels === undefined && (item.audioChannels ?? 0) > 2;
}

function videoBlock(targets: readonly Target[], shown: ItemSettings): VideoBlock {
  const first = targets[0]!;
  const sameSize = targets.every((item) => item.width === first.width && item.height === first.height);
  const dimensions = sameSize ? `${first.width} × ${first.height}` : "varies by file";
  const mode = shown.videoBitrateMode ?? SETTING_DEFAULTS.videoBitrateMode;
  return {
    hint: `Source bitrate: ${originalText(targets, "videoBitrate")}. Source frame rate: ${originalText(targets, "frameRate")}. Source dimensions: ${dimensions} (Original).`,
    modes: [
      { value: "original", label: originalText(targets, "videoBitrate") },
      { value: "quality", label: "From quality / compression slider" },
      { value: "custom", label: "Custom output bitrate" },
    ],
    mode,
    customKbps: mode === "custom" ? (shown.videoBitrate ?? SETTING_DEFAULTS.customVideoBitrate) / 1_000 : undefined,
  };
}

/** The patch of a "Resize by" choice: the mode with the first target's current output size. */
export function resizeModePatch(mode: string, first: Target | undefined): SettingsPatch {
  const size = first ? currentOutputSize(first) : undefined;
  return { resizeMode: mode as ItemSettings["resizeMode"], ...(size ?? {}) };
}

export interface PanelContext {
  batchMode: boolean;
  /** The batch is combined into one slideshow: its own canvas and hints replace these blocks. */
  combined?: boolean;
}

const VIDEO_CONTAINERS = new Set<string>(["mp4", "webm"]);

/** Everything the panel shows under "Output type", for its targets and shown settings. */
export function panelModel(targets: readonly Target[], context: PanelContext): PanelModel {
  const shown = targets[0]?.settings;
  const formats = targets.map((item) => item.settings.format as string);
  const common = formats.length > 0 && formats.every((f) => f === formats[0]) ? formats[0] : "";
  const all = (test: (item: Target) => boolean) => targets.length > 0 && targets.every(test);
  const allVideos = all((item) => item.kind === "video");
  const model: PanelModel = {
    mp3Note: common === "mp3",
    // The notices tell which video container replaced the source's: they hold while the output is a video.
    notices: [
      ...new Set(
        targets
          .filter((item) => VIDEO_CONTAINERS.has(item.settings.format))
          .map((item) => item.videoFormatNotice)
          .filter((text): text is string => !!text),
      ),
    ],
    kindHint: formatHint(targets),
    imageOptions: null,
    formatOptions: { kind: "none" },
    jpegHint: shown?.format === "jpg",
  };
  if (!shown) return model;

  if (allVideos) {
    const foreign = targets.some((item) => !["mp4", "webm"].includes(item.inputFormat.toLowerCase()));
    model.containerHint = PANEL_TEXTS.containerOriginal + (foreign ? ` ${PANEL_TEXTS.containerUnsupported}` : "");
  }
  const allImageFormats = all((item) => IMAGE_FORMATS.has(item.settings.format));
  if (allVideos && allImageFormats) model.imageOptions = "video-to-image";
  else if (allImageFormats) model.imageOptions = "image";

  if (all(hasAudio) && all((item) => AUDIO_SETTING_FORMATS.has(item.settings.format))) {
    model.audio = audioBlock(targets, shown, common || shown.format);
  }
  if (all((item) => item.kind === "video" && isVideoFormat(item.settings.format)))
    model.video = videoBlock(targets, shown);

  if (
    all(
      (item) =>
        QUALITY_FORMATS.has(item.settings.format) && !(item.settings.format === "webp" && item.settings.webpLossless),
    )
  ) {
    model.formatOptions = {
      kind: "quality",
      quality: shown.quality ?? SETTING_DEFAULTS.quality,
      hint: qualityHint(targets),
    };
  } else if (common === "gif") {
    // A combined GIF keeps its colours, looping and dithering: the slideshow reads them.
    model.formatOptions = {
      kind: "gif",
      fpsShown: !context.combined,
      fps: shown.gifFps,
      colors: shown.gifColors ?? SETTING_DEFAULTS.gifColors,
      loop: shown.gifLoop ?? SETTING_DEFAULTS.gifLoop,
      repeat: shown.gifRepeat,
      dither: shown.gifDither !== false,
    };
  } else if (all((item) => ["png", "wav", "ico"].includes(item.settings.format))) {
    model.formatOptions = { kind: "lossless" };
  } else {
    model.formatOptions = { kind: "edit-a-file" };
  }
  if (shown.format === "gif" && !context.combined) model.gifHint = gifHint(shown);

  if (
    context.batchMode &&
    !context.combined &&
    all(hasPicture) &&
    !targets.some((item) => SOUND_FORMATS.has(item.settings.format) || item.settings.format === "ico")
  ) {
    model.resize = {
      mode: shown.resizeMode ?? SETTING_DEFAULTS.resizeMode,
      width: shown.width,
      height: shown.height ?? currentOutputSize(targets[0]!)?.height,
      aspectLocked: shown.aspectLocked === true,
      fit: shown.fit ?? SETTING_DEFAULTS.fit,
    };
  }
  const edited = targets.length === 1 ? targets[0]! : undefined;
  if (edited?.estimate) model.estimateNote = edited.estimate.method;
  else if (edited && estimateOutputSize(edited, edited.settings)) model.estimateNote = PANEL_TEXTS.targetBitrate;
  return model;
}

// ---------------------------------------------------------------------------------------------
// The file editor's tabs

/** The tabs the file editor offers for an item, in their order. */
export function editorTabs(item: Pick<Target, "kind" | "audio" | "inputFormat" | "settings">): EditorTab[] {
  const format = item.settings.format;
  let tabs: EditorTab[];
  if (item.kind === "image") tabs = ["resize"];
  else if (item.kind === "audio" || SOUND_FORMATS.has(format)) tabs = ["trim"];
  else tabs = item.audio && isVideoFormat(format) ? ["trim", "resize", "audio"] : ["trim", "resize"];
  const picture = item.kind !== "audio";
  const gifSource = item.inputFormat === "GIF";
  if (
    (picture && IMAGE_FORMATS.has(format)) ||
    (format === "gif" && item.kind === "video") ||
    (isVideoFormat(format) && (item.kind === "image" || gifSource))
  ) {
    tabs.push("background");
  }
  return tabs;
}

/** The open tab, or the first offered one when it is not offered. */
export function openTab(offered: readonly EditorTab[], current: EditorTab): EditorTab {
  return offered.includes(current) ? current : (offered[0] ?? current);
}

export const EDITOR_TEXTS = {
  tabs: { trim: "Trim", resize: "Resize", audio: "Audio", background: "Background" } satisfies Record<
    EditorTab,
    string
  >,
  stillTrim: "Still image · use Resize to change its dimensions.",
  icoResize:
    "Choose the embedded icon sizes in Icon options. Each size is rendered as a square, keeping or cropping the image to fit.",
  sizeAndCrop: "Size and crop.",
  outputWidth: "Output width · pixels",
  outputHeight: "Output height · pixels",
  removeAudio: "Remove audio from video",
} as const;

export const EDITOR_FITS: readonly Choice<string>[] = [
  { value: "contain", label: "Fit inside · preserve the whole image" },
  { value: "cover", label: "Crop to fill · centered" },
  { value: "fill", label: "Stretch · change proportions" },
];

/** The note under the file editor's resize controls. */
export function resizeNote(mode: string, fit: string): string {
  if (mode === "original") return "Original dimensions are kept. Choose width, height, or both to resize.";
  if (mode === "both") {
    if (fit === "cover") return "Centered crop fills your exact dimensions.";
    if (fit === "fill") return "Stretch changes the original proportions.";
    return "Fit preserves proportions and adds padding where needed.";
  }
  return "The other dimension follows the original proportions.";
}

/** Bounds of the file editor's width and height fields for the item's output format. */
export function resizeBounds(item: Pick<Target, "kind" | "settings">): {
  min: number;
  step: number;
  maxWidth: number;
  maxHeight: number;
} {
  const format = item.settings.format;
  const image = IMAGE_FORMATS.has(format);
  const min = image ? 1 : 2;
  if (format === "gif")
    return { min, step: min, maxWidth: SETTING_LIMITS.gifMaxWidth, maxHeight: SETTING_LIMITS.gifMaxHeight };
  const still = item.kind === "image" && (format === "png" || format === "jpg");
  const side = still ? SETTING_LIMITS.stillMaxSide : SETTING_LIMITS.maxSide;
  return { min, step: min, maxWidth: side, maxHeight: side };
}

/** The Audio tab: whether "Remove audio from video" can be changed, and its note. */
export function audioTab(item: Pick<Target, "audio" | "settings">): { disabled: boolean; note: string } {
  const format = item.settings.format as OutputFormat;
  const silentFormat = ["wav", "m4a", "ogg", "gif", "png", "jpg", "webp", "avif", "ico"].includes(format);
  const note =
    format === "gif" || IMAGE_FORMATS.has(format)
      ? "This output format has no audio."
      : item.audio
        ? "Original audio is preserved unless you choose to remove it."
        : "This file has no audio track.";
  return { disabled: !item.audio || silentFormat, note };
}
