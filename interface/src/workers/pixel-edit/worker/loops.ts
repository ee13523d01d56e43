// The two pixel loops over one RGBA buffer, edited in place. Both report progress as fractions.

export type Progress = (fraction: number) => void;

/** How often, in pixels worked, the loops report progress. */
const PROGRESS_STEP = 1 << 20;

/** The lighting curve of one 8-bit channel value: dark and middle tones lift most, 0 and 255 stay. */
export function lightingCurve(value: number): number {
  const v = value / 255;
  return Math.round((v + 0.28 * v * (1 - v) ** 2) * 255);
}

const CURVE = Uint8Array.from({ length: 256 }, (_, value) => lightingCurve(value));

/** Lifts red, green and blue of every pixel by the lighting curve; alpha stays as it was. */
export function enhancePixels(rgba: Uint8Array | Uint8ClampedArray, progress: Progress = () => {}): void {
  const pixels = rgba.length >> 2;
  for (let p = 0; p < pixels; p++) {
    const i = p << 2;
    rgba[i] = CURVE[rgba[i]!]!;
    rgba[i + 1] = CURVE[rgba[i + 1]!]!;
    rgba[i + 2] = CURVE[rgba[i + 2]!]!;
    if ((p & (PROGRESS_STEP - 1)) === PROGRESS_STEP - 1) progress(p / pixels);
  }
  progress(1);
}

/** Colour distance, in RGB units, up to which a pixel counts as the background's colour. */
export const BACKGROUND_DISTANCE = 42;

/**
 * Clears the background connected to the image's border: the background colour is that of the
 * top-left pixel, and a pixel belongs to it within `BACKGROUND_DISTANCE`. The fill starts from
 * the border (top then bottom pixel of each column, then left then right pixel of each row) and
 * spreads to the four neighbours, each pixel examined once on its colour as read. Answers how
 * many pixels were cleared.
 */
export function cutoutPixels(
  rgba: Uint8Array | Uint8ClampedArray,
  width: number,
  height: number,
  progress: Progress = () => {},
): number {
  const total = width * height;
  if (total === 0) return 0;
  const r0 = rgba[0]!;
  const g0 = rgba[1]!;
  const b0 = rgba[2]!;
  const limit = BACKGROUND_DISTANCE * BACKGROUND_DISTANCE;
  const seen = new Uint8Array(total);
  const queue = new Uint32Array(total);
  let tail = 0;

  const examine = (p: number) => {
    if (seen[p]) return;
    seen[p] = 1;
    const i = p << 2;
    const dr = rgba[i]! - r0;
    const dg = rgba[i + 1]! - g0;
    const db = rgba[i + 2]! - b0;
    if (dr * dr + dg * dg + db * db <= limit) queue[tail++] = p;
  };

  for (let x = 0; x < width; x++) {
    examine(x);
    examine((height - 1) * width + x);
  }
  for (let y = 0; y < height; y++) {
    examine(y * width);
    examine(y * width + width - 1);
  }

  for (let head = 0; head < tail; head++) {
    const p = queue[head]!;
    rgba[(p << 2) + 3] = 0;
    const x = p % width;
    if (x > 0) examine(p - 1);
    if (x < width - 1) examine(p + 1);
    if (p >= width) examine(p - width);
    if (p + width < total) examine(p + width);
    if ((head & (PROGRESS_STEP - 1)) === PROGRESS_STEP - 1) progress(head / total);
  }
  progress(1);
  return tail;
}
