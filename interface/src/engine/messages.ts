// The sentences of the engine's shared parts (the dispatcher's rules, probing, cancellation,
// output sizes, frame times), exactly as the user reads them. Each road has its own catalogue.
export const ENGINE_MESSAGES = {
  // probing and decoding
  unsupportedInput: "Input has an unsupported or unrecognizable format.",
  damagedInput: "This file is incomplete or damaged and cannot be read. Choose a complete copy of it.",
  videoNotDecoded: "Output video could not be decoded.",
  audioNotDecoded: "Output audio could not be decoded.",
  noMediaTracks: "Output has no media tracks.",
  vorbisNotDecoded: "This file’s Vorbis audio could not be decoded.",

  // export dispatcher
  cancelled: "Cancelled",
  gifSourceFormats: "GIF sources can be exported as MP4, WebM, GIF or images.",
  audioLayersNeedMedia: "Audio layers require an audio or video output.",
  nativeWebFormats: "New web/icon formats currently export on web/desktop; native mobile supports PNG/JPEG.",
  colorEditVideo: "Color editing currently applies to image outputs. Reset the color edit before exporting a video.",
  stillNeedsImageFormat: "Choose an image format, or combine selected images into an animation.",
  nativeClipFormats: "This native engine exports MP4 video or M4A audio.",

  // settings every encoder reads
  quality: "Quality must be between 1 and 100.",

  // the frame an image output takes from a video
  frameNumberInvalid: "Choose a non-negative frame number and a source with known frame rate.",
  frameTimeInvalid: "Choose a frame time within the source video.",

  // output size and bitrate rules
  nativePhotoDimensions: "Use valid photo dimensions up to 20,000px and 100 megapixels.",
  stillDimensions:
    "JPEG and PNG output supports up to 16,384px per side and 64 megapixels. Choose a smaller output size.",
  dimensions: "Use valid dimensions up to 7680px and 24 megapixels.",
  evenVideo: "Video dimensions must be even numbers.",
  fit: "Choose fit, crop or stretch.",
  videoBitrate: "Video bitrate must be between 40 and 20000 kb/s.",
} as const;

/** A message for a road that this build does not provide yet. */
export function roadUnavailable(what: string): string {
  return `Exporting ${what} is not available in this build.`;
}
