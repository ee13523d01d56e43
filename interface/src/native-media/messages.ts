// Every sentence the native media client adds of its own. Failures of the plugin's commands are
// passed on as the plugin's own text and are not listed here.
export const NATIVE_MEDIA_MESSAGES = {
  unsupportedFormat: "Unsupported native output format.",
  audioBitrate: "Audio bitrate must be between 16 and 320 kb/s.",
  audioChannels: "Choose mono or stereo.",
  audioSampleRate: "Unsupported audio sample rate.",
  height: "Use an even height from 2 to 3840.",
  fit: "Invalid fitting mode.",
  videoBitrate: "Invalid video bitrate.",
  noSource: "Choose a native source clip first.",
  start: "Start must be zero or greater.",
  end: "End must be greater than start.",
  width: "Use an even width from 16 to 1920.",
  sampleTooLarge: "Sample exceeds 30 MB.",
  sampleUnreadable: "Cannot read sample",
} as const;

// The plugin's desktop refusal of every command but `get_platform` (what a permitted call of
// another command would answer).
export const NATIVE_MEDIA_UNAVAILABLE = "Native mobile media is available only on iOS and Android";
