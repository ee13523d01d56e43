// The sentences of MP3 output, exactly as the user reads them.
export const MP3_MESSAGES = {
  noAudio: "This source has no audio track.",
  sourceTooLarge: "MP3 export currently supports source files up to 5 minutes and 32 MB.",
  layers: "MP3 export does not yet mix added layers. Remove the layers or choose another audio format.",
  trimRange: "Choose a valid audio trim range.",
  channels: "Choose mono or stereo for MP3 output.",
  lowRateBitrate:
    "MP3 below 32 kHz requires a bitrate of 160 kb/s or less. Choose a lower bitrate or higher sample rate.",
  pcmLimit: "MP3 PCM memory limit exceeded.",
  verifyFailed: "Encoded MP3 did not pass independent duration/decode checks.",
} as const;
