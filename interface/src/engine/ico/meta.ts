// Bounds of icon files.

/** An icon file read back may hold at most this many images. */
export const MAX_ICO_IMAGES = 7;
