// Every sentence the still-image pipeline shows to the user, exactly as written.
export const STILL_MESSAGES = {
  animatedPng: "Animated PNG input is not flattened; use a still image.",
  animatedWebp: "Animated WebP input is not flattened; use a still image.",
  animatedAvif: "Animated AVIF input is not flattened; use a still image.",
  animatedHeif: "Animated HEIF input is not flattened; use a still image.",
  notStill: "Choose a static PNG, JPEG, WebP, AVIF or HEIC image.",
  heic: "This browser cannot decode this HEIC photo. Try current Safari on iPhone or Mac, or use a JPEG copy.",
  cannotDecode: "Image cannot be decoded.",
  scaleLimits: "Image dimensions must fit within 16,384px per side and 64 megapixels.",
  cannotEncode: "This browser cannot encode the requested image format.",
  noVideoFrame: "No video frame in this file.",
  noFrameAtTime: "No frame at this time.",
  nativePhotoTooLarge:
    "Photo imported at full resolution. Mobile image output currently supports up to 4096 pixels per side and 16 megapixels; choose Resize by width or height. Your original is unchanged.",
  invalidColor: "Choose a valid six-digit color.",
  toleranceRange: "Color tolerance and feather must be 0–100%.",
  unsupportedColorEdit: "Choose a supported color edit.",
  cannotRead: "Could not read the image.",
} as const;

/** "This image is W × H pixels. …" — the size refusal of loaded images. */
export function imageTooLargeMessage(width: number, height: number): string {
  return `This image is ${width} × ${height} pixels. Choose a photo up to 64 megapixels and 16,384 pixels per side.`;
}
