// The sentences of GIF reading (kept with the reading worker) and of GIF output, exactly as the
// user reads them.
import { GIF_READ_MESSAGES } from "../../workers/gif/shared/messages";

export const GIF_MESSAGES = {
  ...GIF_READ_MESSAGES,

  // output rules every GIF shares
  frameRate: "GIF frame rate must be an integer from 1 to 30.",
  repeatCount: "GIF repeat count must be 1–100.",
  colors: "Choose 2, 4, 8, 16, 32, 64, 128 or 256 GIF colors.",
  transparentColors: "Transparent GIFs require at least 4 colors.",

  // animated GIF output of a video or GIF item
  needsMotion: "Animated GIF requires a video or animated GIF source.",
  trim: "GIF exports support a valid trim up to 15 seconds.",
  size: "GIF export is limited to 640 pixels wide and 960 pixels high.",
  frames: "GIF exports are limited to 300 frames; shorten the trim or lower FPS.",
  buffer: "GIF exceeds the prototype buffer limit (up to 30 MB).",
  workerFailed: "The GIF frame worker stopped.",
} as const;
