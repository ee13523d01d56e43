// The "Output type" choices for the targets of the Export Settings panel.

import type { OutputFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";

export interface FormatGroup {
  label: "Video" | "Image" | "Audio";
  options: { value: OutputFormat; label: string }[];
}

export interface FormatChoices {
  /** The disabled first option "Per-file formats" is shown. */
  perFile: boolean;
  groups: FormatGroup[];
  common: OutputFormat | "";
}

type Target = Pick<MediaItem, "kind" | "width" | "audio" | "inputFormat" | "settings">;

export const hasPicture = (item: Target) => item.kind !== "audio" && item.width > 0;
export const hasAudio = (item: Target) => item.kind === "audio" || item.audio;

export function formatChoices(targets: readonly Target[], encoders: { aac: boolean; opus: boolean }): FormatChoices {
  const first = targets[0]?.settings.format;
  const common = first && targets.every((item) => item.settings.format === first) ? first : "";
  const allPicture = targets.length > 0 && targets.every(hasPicture);
  const allAudio = targets.length > 0 && targets.every(hasAudio);
  const groups: FormatGroup[] = [];
  if (allPicture) {
    const original = (container: string) =>
      targets.every((item) => item.inputFormat.toLowerCase() === container) ? " (Original)" : "";
    const video: FormatGroup = {
      label: "Video",
      options: [
        { value: "mp4", label: `MP4 video · H.264${original("mp4")}` },
        { value: "webm", label: `WebM video${original("webm")}` },
      ],
    };
    const allImages = targets.every((item) => item.kind === "image");
    const noImages = targets.every((item) => item.kind !== "image");
    if ((allImages && targets.length > 1) || noImages) {
      video.options.push({ value: "gif", label: "Animated GIF · no audio" });
    }
    groups.push(video, {
      label: "Image",
      options: [
        { value: "png", label: "PNG image" },
        { value: "jpg", label: "JPEG image" },
        { value: "webp", label: "WebP · web optimized" },
        { value: "avif", label: "AVIF · web optimized" },
        { value: "ico", label: "ICO · multi-size icon" },
      ],
    });
  }
  if (allAudio) {
    const options: FormatGroup["options"] = [
      { value: "mp3", label: "MP3 audio" },
      { value: "wav", label: "WAV · audio only" },
    ];
    if (encoders.aac) options.push({ value: "m4a", label: "M4A audio · AAC" });
    if (encoders.opus) options.push({ value: "ogg", label: "Ogg audio · Opus" });
    groups.push({ label: "Audio", options });
  }
  return { perFile: common === "" || (!allPicture && !allAudio), groups, common };
}

/**
 * The format a choice of the select stands for, or undefined for anything it does not offer
 * (the "Per-file formats" placeholder, a value set from outside): such a value must never reach
 * the targets' settings, where every road would meet a format it has no rule for.
 */
export function offeredFormat(choices: FormatChoices, value: string): OutputFormat | undefined {
  return choices.groups.flatMap((group) => group.options).find((option) => option.value === value)?.value;
}

/** The hint by kind under the select. */
export function formatHint(targets: readonly Pick<MediaItem, "kind">[]): string {
  if (targets.length > 0 && targets.every((item) => item.kind === "image"))
    return "PNG, JPEG, WebP, AVIF and ICO export locally.";
  if (targets.length > 0 && targets.every((item) => item.kind === "audio")) {
    return "Audio formats depend on the available encoders. WAV is uncompressed.";
  }
  return "Available exports depend on this browser’s codecs.";
}
