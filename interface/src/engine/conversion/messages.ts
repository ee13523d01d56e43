// The sentences of the toolkit conversion, exactly as the user reads them.
export const CONVERSION_MESSAGES = {
  // job validation, in the order the rules are checked
  audioBitrateRange: "Audio bitrate must be between 16 and 320 kb/s.",
  unsupportedSampleRate: "Unsupported audio sample rate.",
  monoOrStereo: "Choose mono or stereo.",
  startNonNegative: "Start must be zero or greater.",
  endAfterStart: "End must be greater than start.",
  heightRange: "Height must be an even integer from 2 to 7680.",
  invalidFit: "Invalid fitting mode.",
  widthRange: "Width must be an even integer from 2 to 7680.",

  // conversion
  chooseFormat: "Choose an output format for this file.",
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
  pictureMismatch: "Output picture does not match the source; the encoder did not keep it.",
  bitrateShortfall: "Output video bitrate is far below the requested bitrate.",
  toolkitCancelled: "Conversion has been canceled.",
} as const;

/** "Cannot export all requested tracks: " and the reason codes joined by ", ". */
export function cannotExportTracks(reasons: readonly string[]): string {
  return CONVERSION_MESSAGES.cannotExportTracksPrefix + reasons.join(", ");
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
