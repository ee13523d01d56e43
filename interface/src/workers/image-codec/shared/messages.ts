// The image codec's sentences, exactly as the user reads them.
export const CODEC_MESSAGES = {
  couldNotLoad: "Image codec could not load.",
  decodeFailed: "Image decode failed or exceeds 24 megapixels.",
  encodeLimit: "Web image encoding is limited to 16 megapixels; resize the image first.",
  encodeFailed: "Image encoding failed.",
  timedOut: "Image codec timed out. Try smaller dimensions.",
  workerFailed: "Image codec worker failed.",
  aborted: "Aborted",
} as const;
