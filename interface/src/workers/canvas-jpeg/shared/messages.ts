// The canvas JPEG worker's sentences, exactly as the user reads them.
export const JPEG_WORKER_MESSAGES = {
  timedOut: "The JPEG encoder timed out. Try smaller dimensions.",
  workerFailed: "The JPEG encoder worker failed.",
  aborted: "Aborted",
  badPixels: "The JPEG encoder got pixels that do not match the image size.",
  noEncoder: "This browser cannot encode JPEG in a worker.",
} as const;
