// The sentences of image slideshows, exactly as the user reads them.
export const SLIDESHOW_MESSAGES = {
  images: "Choose 2–30 still images.",
  durations: "Use 0.1–10 seconds per image, up to 60 seconds total.",
  dimensions: "Choose dimensions up to 1920px and 2 megapixels.",
  settings: "Choose valid slideshow settings.",
  audioLayers: "Image slideshows do not currently include audio layers.",
  gifSize: "GIF slideshows are limited to 640 × 960 pixels.",
  aborted: "Aborted",
} as const;
