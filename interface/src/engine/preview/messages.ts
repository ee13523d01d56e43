// The sentences, notes and estimate methods of previews, exactly as the user reads them.
export const PREVIEW_MESSAGES = {
  positionPastEnd: "Choose a preview position before the trim end.",
  gifLimits: "GIF exports support up to 15 seconds and 300 frames; shorten the trim or reduce FPS.",
  noOutput: "No output produced.",
  audioNote: "Audio output only · no video track. Play to hear the encoded output.",
  opusNote:
    "Audio output only · no video track. Opus preview plays decoded encoded output as PCM for browser compatibility.",
} as const;

export const PREVIEW_METHODS = {
  stillVideo: "Encoded still-image video · exact",
  icon: "Encoded icon bundle · exact",
  sequence: "Sampled frame × frame count · estimated image sequence, excluding ZIP overhead",
  stillImage: "Encoded image · exact",
  videoFrame: "Encoded selected frame · exact for this frame",
} as const;
