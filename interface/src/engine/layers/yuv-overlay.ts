// Layers laid straight onto a decoded 4:2:0 picture: the drawn layers (RGBA, not premultiplied)
// turned once into weighted luma and chroma over the box they cover, then blended into the
// picture's planes. Blending in Y'CbCr gives what blending in R'G'B' gives, since one is an affine
// map of the other; each chroma sample takes the mean of its four pixels.

/** The luma weights of red and blue of a colour matrix. */
export interface LumaWeights {
  kr: number;
  kb: number;
}

/** The weights of the matrices a decoder may report (`VideoColorSpace.matrix`). */
export const MATRIX_WEIGHTS: Readonly<Record<string, LumaWeights>> = {
  bt709: { kr: 0.2126, kb: 0.0722 },
  bt470bg: { kr: 0.299, kb: 0.114 },
  smpte170m: { kr: 0.299, kb: 0.114 },
  "bt2020-ncl": { kr: 0.2627, kb: 0.0593 },
};

/** The pixel layouts the blend writes into: three planes, or luma and interleaved chroma. */
export type PlanarFormat = "I420" | "NV12";

export function isPlanarFormat(format: string | null): format is PlanarFormat {
  return format === "I420" || format === "NV12";
}

/**
 * The layers of one look in Y'CbCr: over the box from (`left`, `top`), `width` × `height` (even
 * edges), each pixel's alpha (0–255) and alpha × Y'; each chroma sample's summed alpha of its four
 * pixels (0–1020) and the sums of alpha × Cb and alpha × Cr.
 */
export interface YuvOverlay {
  left: number;
  top: number;
  width: number;
  height: number;
  alpha: Uint8Array;
  luma: Uint32Array;
  chromaAlpha: Uint16Array;
  cb: Uint32Array;
  cr: Uint32Array;
}

/** The smallest box with even edges around the pixels whose alpha is not 0; none when all are 0. */
function coveredBox(rgba: ArrayLike<number>, width: number, height: number) {
  let left = width;
  let right = -1;
  let top = height;
  let bottom = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width * 4;
    for (let x = 0; x < width; x++) {
      if (rgba[row + x * 4 + 3] === 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      bottom = y;
    }
  }
  if (right < 0) return undefined;
  left &= ~1;
  top &= ~1;
  return { left, top, width: ((right + 2) & ~1) - left, height: ((bottom + 2) & ~1) - top };
}

/** The overlay of RGBA pixels of a `width` × `height` frame, for a matrix and range; none when nothing shows. */
export function yuvOverlay(
  rgba: ArrayLike<number>,
  width: number,
  height: number,
  { kr, kb }: LumaWeights,
  fullRange: boolean,
): YuvOverlay | undefined {
  const box = coveredBox(rgba, width, height);
  if (!box) return undefined;
  const kg = 1 - kr - kb;
  const [lumaScale, lumaFloor, chromaScale] = fullRange ? [255, 0, 255] : [219, 16, 224];
  const cw = box.width / 2;
  const overlay: YuvOverlay = {
    ...box,
    alpha: new Uint8Array(box.width * box.height),
    luma: new Uint32Array(box.width * box.height),
    chromaAlpha: new Uint16Array(cw * (box.height / 2)),
    cb: new Uint32Array(cw * (box.height / 2)),
    cr: new Uint32Array(cw * (box.height / 2)),
  };
  for (let y = 0; y < box.height; y++) {
    const fy = box.top + y;
    for (let x = 0; x < box.width; x++) {
      const fx = box.left + x;
      if (fx >= width || fy >= height) continue;
      const at = (fy * width + fx) * 4;
      const a = rgba[at + 3]!;
      if (a === 0) continue;
      const [r, g, b] = [rgba[at]! / 255, rgba[at + 1]! / 255, rgba[at + 2]! / 255];
      const luma = kr * r + kg * g + kb * b;
      const yValue = Math.round(lumaFloor + lumaScale * luma);
      const cbValue = Math.round(128 + (chromaScale * (b - luma)) / (2 * (1 - kb)));
      const crValue = Math.round(128 + (chromaScale * (r - luma)) / (2 * (1 - kr)));
      const p = y * box.width + x;
      const q = (y >> 1) * cw + (x >> 1);
      overlay.alpha[p] = a;
      overlay.luma[p] = a * yValue;
      overlay.chromaAlpha[q] += a;
      overlay.cb[q] += a * cbValue;
      overlay.cr[q] += a * crValue;
    }
  }
  return overlay;
}

/** Where a picture's planes lie in its buffer (as `VideoFrame.copyTo` answers). */
export interface PlaneSpan {
  offset: number;
  stride: number;
}

/** Blends the overlay into a `width` × `height` picture of the format in `data`, in place. */
export function blendOverlay(
  data: Uint8Array,
  format: PlanarFormat,
  planes: readonly PlaneSpan[],
  width: number,
  height: number,
  overlay: YuvOverlay,
): void {
  const { left, top, alpha, luma, chromaAlpha, cb, cr } = overlay;
  const w = Math.min(overlay.width, width - left);
  const h = Math.min(overlay.height, height - top);
  const [yPlane] = planes as [PlaneSpan];
  for (let y = 0; y < h; y++) {
    const row = yPlane.offset + (top + y) * yPlane.stride + left;
    const from = y * overlay.width;
    for (let x = 0; x < w; x++) {
      const a = alpha[from + x]!;
      if (a === 0) continue;
      data[row + x] = ((data[row + x]! * (255 - a) + luma[from + x]! + 127) / 255) | 0;
    }
  }
  const cw = overlay.width / 2;
  const chromaWidth = (w + 1) >> 1;
  const chromaHeight = (h + 1) >> 1;
  const blend = (at: number, q: number, sums: Uint32Array) => {
    const a = chromaAlpha[q]!;
    data[at] = ((data[at]! * (1020 - a) + sums[q]! + 510) / 1020) | 0;
  };
  for (let y = 0; y < chromaHeight; y++) {
    const from = y * cw;
    const line = top / 2 + y;
    for (let x = 0; x < chromaWidth; x++) {
      const q = from + x;
      if (chromaAlpha[q] === 0) continue;
      const column = left / 2 + x;
      if (format === "I420") {
        blend(planes[1]!.offset + line * planes[1]!.stride + column, q, cb);
        blend(planes[2]!.offset + line * planes[2]!.stride + column, q, cr);
      } else {
        const at = planes[1]!.offset + line * planes[1]!.stride + column * 2;
        blend(at, q, cb);
        blend(at + 1, q, cr);
      }
    }
  }
}
