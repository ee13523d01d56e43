export const SOURCE_CONTEXT_MESSAGES = {
  noFile: "Waveform unavailable for this source.",
  cannotDecode: "This runtime cannot decode the source waveform.",
  aborted: "Aborted",
} as const;
