// The sentences of reading a GIF source, shown to the user as they stand.
export const GIF_READ_MESSAGES = {
  limits: "GIF inputs support up to 4 megapixels and 600 frames.",
  invalidFrames: "This GIF has invalid frames or is too large to decode here.",
  noFrames: "This GIF has no frames to show.",
  // The still pipeline's sentence for a file that is not a readable image.
  cannotDecode: "Image cannot be decoded.",
} as const;
