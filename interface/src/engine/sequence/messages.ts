// The sentences of image sequences, exactly as the user reads them.
export const SEQUENCE_MESSAGES = {
  nativeSequence: "Image-sequence ZIP export is currently available on web/desktop. Use single-frame export on mobile.",
  sequenceTooLarge: "Image sequences are limited to 100 MB. Reduce dimensions, quality or frame count.",
  sequenceRate: "Use 0.1–30 images per second.",
  sequenceTrim: "Choose a valid trim for the image sequence.",
  sequenceTooManyFrames: "Image sequences are limited to 60 frames. Shorten the trim or reduce images per second.",
} as const;
