// Bounds of GIF reading (kept with the reading worker) and of every GIF output.

export { GIF_INPUT_LIMITS } from "../../workers/gif/shared/limits";

/** Every GIF output (single exports, joins, slideshows) and the panels that check a selection. */
export const gifLimits = { seconds: 15, width: 640, height: 960, frames: 300 } as const;

/** Narrowest GIF output: a one-pixel column is refused, a one-pixel row is not. */
export const GIF_MIN_WIDTH = 2;

/**
 * The one output buffer of a GIF, allocated up front: 1.5 bytes per pixel per frame, 2,048 bytes
 * per frame and 1,024 bytes of header, at most 30,000,000 bytes.
 */
export const GIF_BUFFER = { maxBytes: 30_000_000, perPixel: 1.5, perFrame: 2_048, header: 1_024 } as const;

/** Slack of the trim checks: floating-point error on the length, and the end past the duration. */
export const GIF_TRIM_TOLERANCE = { length: 1e-8, end: 0.01 } as const;
