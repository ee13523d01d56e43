// The sentences of joins and of the join canvas, exactly as the user reads them.
export const JOIN_MESSAGES = {
  frameRate: "Frame rate must be an integer from 1 to 30.",
  selection: "Select 2–30 video, audio, or image files.",
  needsVisual: "Select at least one video or image for video output.",
  window: "Choose a valid joined trim.",
  gifFrames: "GIF exports are limited to 300 frames. Shorten the trim or lower the frame rate.",
  noSound: "The selection contains no audible tracks.",
  gifTooManyFrames: "GIF selection has more than 300 frames. Lower the frame rate.",
  gifBuffer: "Joined GIF exceeds the 30 MB output limit.",
  gifDuration: "Joined GIF did not pass the duration check.",
  trackCheck: "Joined output failed the track or duration check.",
  clipFormat: "Choose MP4 or WebM output.",
  gifCanvas: "Choose GIF dimensions up to 640 × 960 pixels.",
} as const;

export const invalidTrim = (name: string) => `Invalid trim range for ${name}.`;
export const tooLong = (limit: number, format: string) =>
  `Join up to ${limit} seconds total for ${format.toUpperCase()} output.`;
export const cannotEncodeVideo = (format: string) => `This device cannot encode joined ${format.toUpperCase()} video.`;
export const cannotEncodeAudio = (codec: string) =>
  `This device cannot encode ${codec.toUpperCase()} audio for this output.`;
export const resetColorEdit = (name: string) => `Reset color replacement on ${name} before joining.`;
export const unsupportedTracks = (name: string) => `${name} has an unsupported track layout.`;
export const noFramesDecoded = (name: string) => `No video frames decoded from ${name}.`;
export const outputTooLarge = (maxBytes: number) =>
  `Joined export exceeds the ${Math.round(maxBytes / 1_000_000)} MB output limit.`;
export const videoCanvasMessage = (maxSide: number) =>
  `Choose even video dimensions up to ${maxSide}px and 2 megapixels.`;
