// The pixel-edit worker's sentences, exactly as the user reads them.
export const PIXEL_EDIT_MESSAGES = {
  timedOut: "The pixel edit timed out. Try a smaller image.",
  workerFailed: "The pixel edit worker failed.",
  aborted: "Aborted",
  badSize: "The image has no pixels to edit.",
} as const;
