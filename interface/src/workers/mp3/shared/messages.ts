// The MP3 worker's sentences, exactly as the user reads them.
export const MP3_WORKER_MESSAGES = {
  couldNotLoad: "MP3 encoder could not load.",
  timedOut: "MP3 encoding timed out.",
  workerFailed: "MP3 worker failed.",
  aborted: "Aborted",
} as const;
