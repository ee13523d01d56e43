export const GIF_MESSAGES = {
  limits: "GIF inputs support up to 4 megapixels and 600 frames.",
  invalidFrames: "This GIF has invalid frames or is too large to decode here.",
} as const;
