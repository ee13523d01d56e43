// The sentences of joined and combined outputs, exactly as the user reads them.
export const JOIN_TEXTS = {
  memory: "Exports exceed the 150 MB memory limit.",
  saveUnavailable: "Save destination unavailable.",
  complete: "Combined export complete.",
  cancelled: "Combined export cancelled.",
  failedPrefix: "Combined export: ",
  retained: " Your output is retained; use Save again.",
  saveFailed: "Save failed: ",
  individual: "Individual files",
  joinIntoOne: "Join into one file",
  queueOrder: "Joined files follow the queue order.",
  batchExport: "Batch export",
  gifHint: "GIF has no audio. Up to 15 seconds and 300 frames.",
  combinedGifHint:
    "GIF has no audio. Up to 15 seconds, 30 images, 640px wide and 960px high. Each image is held for the selected duration.",
  audioBlack: "Audio-only sections show a black screen.",
  soundOnly: "Only audio is exported. Images and other clips without sound take up time as silence.",
  progress: "Join progress",
  resizeSection: "Joined output resize",
  combinedCanvas: "Combined canvas size / crop",
  fps: "Frames per second",
  colors: "Colors",
  looping: "Looping",
  repeatCount: "Repeat count",
  imageDuration: "Image default duration (seconds)",
  imageDurationInfo: "About image default duration",
  imageDurationSingle:
    "How long each still image lasts in the joined sequence. Click a duration in the queue to override it for one image.",
  imageDurationOwn: "How long each still image plays in its own video. Click its duration to override the default.",
  combinedExact: "Encoded combined preview · exact file size",
  combinedLater: "Final size is measured when you export.",
} as const;

export const usesTrims = (limit: number) =>
  `Uses each file’s trim, mute and applicable layers. Up to ${limit} seconds total.`;
export const overLimit = (limit: number) =>
  `Shorten the clips before exporting. Joined output is limited to ${limit} seconds.`;
export const filesInOrder = (count: number, clock: string) => `${count} files in queue order · ${clock}`;
export const joinFormatLabel = (format: string, visual: boolean) =>
  format === "gif" ? "Animated GIF · no audio" : `${format.toUpperCase()} ${visual ? "video" : "audio"}`;
