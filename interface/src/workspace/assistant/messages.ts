// Every sentence of the assistant's request rules, exactly as the user reads it.

export const ASSISTANT_MESSAGES = {
  // processing-log lines of a local match
  localMatch: "Built-in rules parsed the prompt on this device.",
  matchedSettings: "Matched settings: ",
  noTokens: "0 API tokens.",
  underBytes: (bytes: string) => `under ${bytes} bytes per image`,
  keepOriginal: "keep original dimensions",
  resizeWidth: (width: number) => `resize to ${width} px wide`,
  exportAs: (format: string) => `export as ${format.toUpperCase()}`,
  matchedMeme: "Matched an animated GIF with editable text layers.",
  matchedEnhance: "Matched a local lighting adjustment.",
  matchedCutout: "Matched local background removal.",
  matchedPremium: "Matched a generative edit. The prompt and image stay here until you confirm the upload.",
  matchedNothing: "No supported rule matched.",

  // framing commands for a GIF output
  cropRatio: "Choose a crop ratio that leaves at least 2 pixels on each side.",
  zoomRange: "Choose a GIF zoom from 100% to 400%.",
  color: "Use a named color or a hex color like #0055ff.",
  cropSummary: (width: number, height: number) => `Centered crop · ${width} × ${height}`,
  zoomSummary: (percent: number) => `Centered zoom · ${percent}%`,
  replaceSummary: (from: string, to: string) => `GIF color replacement · ${from} to ${to}`,
  backgroundSummary: (color: string) => `GIF canvas background · ${color}`,

  // captioned GIF memes
  memeSource: "Open an animated GIF or a video to make a GIF meme.",
  memeAudio: "Turn off the audio layers before making a GIF meme. GIFs cannot contain audio.",
  memeTrim: "Choose a valid trim before making a GIF meme.",
  memeLayers: "Remove a layer before adding these meme captions (12 layers maximum).",
  memeTopName: "Meme top caption",
  memeBottomName: "Meme bottom caption",
  memeSummary: (lines: number) => `Animated GIF · ${lines} ${lines === 1 ? "caption" : "captions"} added`,

  // the panel and its request history
  noItems: "Select an image or open a video to run this request.",
  hint: "Try “under 250 KB”, “enhance lighting”, or “replace the sky with a sunset”.",
  needsImage: "That request needs an image. For video, try making an animated GIF with caption text.",
  generativeReason: "This edit needs a cloud image model.",
  memeScope: "Open a video or animated GIF individually to make a GIF meme.",
  memeReady: "GIF meme ready to preview. You can change the captions in Layers.",
  memeShortened: " Used the first 6 seconds of your selection. Adjust Trim to choose up to 15 seconds.",
  gifBackground: "GIF canvas background updated. It shows through transparent areas and padding.",
  gifColor: "GIF color replacement updated. It applies wherever the source color matches.",
  gifFraming: "GIF framing updated.",
  cannotRun: "Vantrel can’t run this kind of request yet.",
  request: (text: string) => `Request “${text}”.`,
  revisionKind: "This revision needs an editable GIF or export setting.",
  replayFiles: "Select the files used by the original requests to replay them.",
  replayImage: "These settings need an image.",
  replayVideo: "Open the original video or animated GIF to replay these edits.",
  replayGif: "A later request needs a GIF output from an earlier request.",
  reapplyFailed: (request: string, message: string) => `Couldn’t reapply “${request}”. ${message}`,
  replayRaced: "The files or settings changed while requests were being reapplied. Try again.",
  reapplying: "Reapplying requests…",
  working: "Working…",
  deleted: "Request deleted.",
  updated: "Request updated.",
  reappliedLater: (count: number) =>
    count === 1 ? " Reapplied 1 later request in order." : ` Reapplied ${count} later requests in order.`,
} as const;

/** The errors the request rules can raise; every other failure is a fault. */
export const ASSISTANT_ERRORS: readonly string[] = [
  ASSISTANT_MESSAGES.cropRatio,
  ASSISTANT_MESSAGES.zoomRange,
  ASSISTANT_MESSAGES.color,
  ASSISTANT_MESSAGES.memeSource,
  ASSISTANT_MESSAGES.memeAudio,
  ASSISTANT_MESSAGES.memeTrim,
  ASSISTANT_MESSAGES.memeLayers,
];
