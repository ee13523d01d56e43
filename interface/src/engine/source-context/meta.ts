// Sizes of the trim strip's source context.
export const THUMBNAIL_CELLS = 8;
export const CELL = { width: 96, height: 60 } as const;
/** Frames are taken this wide before they are cropped into their cell. */
export const FRAME_WIDTH = 144;
export const THUMBNAIL_QUALITY = 0.72;
export const PEAK_BUCKETS = 128;
/** Longer spans sample one decoded block per bucket instead of decoding everything. */
export const SAMPLED_SPAN_SECONDS = 60;
