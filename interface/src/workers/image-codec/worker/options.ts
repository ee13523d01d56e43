// Encoder settings of the two codec modules.

/** libwebp's default configuration (struct WebPConfig), with exact mode on. */
export const WEBP_OPTIONS = {
  quality: 75,
  target_size: 0,
  target_PSNR: 0,
  method: 4,
  sns_strength: 50,
  filter_strength: 60,
  filter_sharpness: 0,
  filter_type: 1,
  partitions: 0,
  segments: 4,
  pass: 1,
  show_compressed: 0,
  preprocessing: 0,
  autofilter: 0,
  partition_limit: 0,
  alpha_compression: 1,
  alpha_filtering: 1,
  alpha_quality: 100,
  lossless: 0,
  exact: 1, // keep the colour values under fully transparent pixels
  image_hint: 0,
  emulate_jpeg_size: 0,
  thread_level: 0,
  low_memory: 0,
  near_lossless: 100,
  use_delta_palette: 0,
  use_sharp_yuv: 0,
} as const;

export function webpOptions(quality: number, lossless: boolean) {
  return { ...WEBP_OPTIONS, quality, lossless: lossless ? 1 : 0 };
}

/** libavif with libaom: speed 8, 8 bits, 4:2:0, no tiling, no denoising, automatic tuning, lossy. */
export function avifOptions(quality: number) {
  return {
    quality,
    qualityAlpha: 100,
    denoiseLevel: 0,
    tileColsLog2: 0,
    tileRowsLog2: 0,
    speed: 8,
    subsample: 1, // 4:2:0
    chromaDeltaQ: false,
    sharpness: 0,
    tune: 0, // automatic
    enableSharpYUV: false,
    bitDepth: 8,
    lossless: false,
  };
}
