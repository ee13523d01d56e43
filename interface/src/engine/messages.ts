// The media engine's own sentences, exactly as the user reads them. Tests compare against these.
export const MSG = {
  // conversion job validation, in the order the rules are checked
  audioBitrateRange: "Audio bitrate must be between 16 and 320 kb/s.",
  unsupportedSampleRate: "Unsupported audio sample rate.",
  monoOrStereo: "Choose mono or stereo.",
  startNonNegative: "Start must be zero or greater.",
  endAfterStart: "End must be greater than start.",
  heightRange: "Height must be an even integer from 2 to 7680.",
  invalidFit: "Invalid fitting mode.",
  widthRange: "Width must be an even integer from 2 to 7680.",

  // probing and decoding
  unsupportedInput: "Input has an unsupported or unrecognizable format.",
  videoNotDecoded: "Output video could not be decoded.",
  audioNotDecoded: "Output audio could not be decoded.",
  noMediaTracks: "Output has no media tracks.",

  // conversion
  multipleTracks: "Multiple video or audio tracks are outside this prototype’s scope.",
  needsVideoTrack: "Video export requires a video track.",
  needsAudioTrack: "Audio export requires an audio track.",
  trimBeyondSource: "Trim range exceeds source duration.",
  cannotExportTracksPrefix: "Cannot export all requested tracks: ",
  noOutput: "No output produced.",
  channelMismatch: "Output channel count does not match request.",
  sampleRateMismatch: "Output sample rate does not match request.",
  widthMismatch: "Output width does not match requested width.",
  heightMismatch: "Output height does not match requested height.",
  toolkitCancelled: "Conversion has been canceled.",

  // export dispatcher
  cancelled: "Cancelled",
  gifSourceFormats: "GIF sources can be exported as MP4, WebM, GIF or images.",
  audioLayersNeedMedia: "Audio layers require an audio or video output.",
  nativeWebFormats: "New web/icon formats currently export on web/desktop; native mobile supports PNG/JPEG.",
  colorEditVideo: "Color editing currently applies to image outputs. Reset the color edit before exporting a video.",
  stillNeedsImageFormat: "Choose an image format, or combine selected images into an animation.",
  nativeClipFormats: "This native engine exports MP4 video or M4A audio.",
  nativeSequence: "Image-sequence ZIP export is currently available on web/desktop. Use single-frame export on mobile.",
  sequenceTooLarge: "Image sequences are limited to 100 MB. Reduce dimensions, quality or frame count.",
  frameNumberInvalid: "Choose a non-negative frame number and a source with known frame rate.",
  frameTimeInvalid: "Choose a frame time within the source video.",
  sequenceRate: "Use 0.1–30 images per second.",
  sequenceTrim: "Choose a valid trim for the image sequence.",
  sequenceTooManyFrames: "Image sequences are limited to 60 frames. Shorten the trim or reduce images per second.",
} as const;

/** "Cannot export all requested tracks: " and the reason codes joined by ", ". */
export function cannotExportTracks(reasons: readonly string[]): string {
  return MSG.cannotExportTracksPrefix + reasons.join(", ");
}

/** "Duration mismatch: expected E, received R", both numbers in their shortest plain form. */
export function durationMismatch(expected: number, received: number): string {
  return `Duration mismatch: expected ${plainNumber(expected)}, received ${plainNumber(received)}`;
}

/** Shortest plain decimal text of a number (never exponent notation). */
export function plainNumber(value: number): string {
  const text = String(value);
  if (!/e/i.test(text)) return text;
  // Tiny or huge values: write the digits out in full.
  return value.toFixed(20).replace(/\.?0+$/, "");
}

/** A message for a road that this build does not provide yet. */
export function roadUnavailable(what: string): string {
  return `Exporting ${what} is not available in this build.`;
}

/** Sentences of the output size and bitrate rules. */
export const SIZE_MSG = {
  nativePhotoDimensions: "Use valid photo dimensions up to 20,000px and 100 megapixels.",
  stillDimensions:
    "JPEG and PNG output supports up to 16,384px per side and 64 megapixels. Choose a smaller output size.",
  dimensions: "Use valid dimensions up to 7680px and 24 megapixels.",
  evenVideo: "Video dimensions must be even numbers.",
  fit: "Choose fit, crop or stretch.",
  videoBitrate: "Video bitrate must be between 40 and 20000 kb/s.",
} as const;
