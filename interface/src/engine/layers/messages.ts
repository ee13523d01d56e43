// The sentences of layers, subtitles and the layered export, exactly as the user reads them.
export const LAYER_MESSAGES = {
  tooMany: "Use at most 12 layers.",
  window: "Layer end must be after its start.",
  audio: "Invalid audio layer volume or offset.",
  anchor: "Choose a valid layer position.",
  padding: "Layer padding must be 0–25%.",
  position: "Invalid layer position or opacity.",
  imageWidth: "Image width must be 1–100%.",
  textSize: "Text size must be 1–30% of frame height.",

  imageBytes: "Overlay images must be smaller than 16 MB.",
  imagePixels: "Overlay images must be at most 16 megapixels.",

  subtitleBytes: "Subtitle file exceeds 1 MB.",
  subtitleBlocks: "Only plain SRT or WebVTT cues are supported (no styles or regions).",
  subtitleSettings: "Subtitle cue positioning/settings are not supported.",
  subtitleTimestamp: "Invalid subtitle timestamp: ",
  subtitlePlain: "Use plain-text subtitle cues with an end after the start.",
  subtitleCount: "Use 1–5000 subtitle cues.",

  oneAudioTrack: "Audio layers require exactly one decodable audio track.",
  surround: "Surround audio mixing is not implemented; use mono or stereo sources.",
  nativeLayered:
    "Layered native video/audio export is not implemented yet. Use the desktop or web app with a local file.",
  oneTrackEach: "Layered export supports one source video and one source audio track.",
  tooLong: "Layered exports currently support selections up to 60 seconds.",
  visualNeedsPicture: "Visual layers require a video or image output.",
  container: "Unsupported layered container.",
  noOutput: "No layered output generated.",
  missingTrack: "Layered output is missing a requested track.",
  duration: "Layered output duration does not match the selected range.",
} as const;

export const mixTooLong = (seconds: number) =>
  `Audio layer exports currently support selections up to ${seconds} seconds.`;

export const invalidTimestamp = (text: string) => LAYER_MESSAGES.subtitleTimestamp + text;
