// Waveform peaks: the largest absolute sample per bucket of a span. Pure over decoded blocks.
import { PEAK_BUCKETS, SAMPLED_SPAN_SECONDS, THUMBNAIL_CELLS } from "./meta";

/** A decoded block: interleaved-free planes, one Float32Array per channel. */
export interface AudioBlock {
  timestamp: number;
  sampleRate: number;
  channels: readonly Float32Array[];
}

export const isSampledSpan = (from: number, to: number) => to - from > SAMPLED_SPAN_SECONDS;

/** The times at which a sampled waveform fetches one block, one per bucket. */
export function sampledPeakTimes(from: number, to: number): number[] {
  return Array.from({ length: PEAK_BUCKETS }, (_, d) => from + ((d + 0.5) / PEAK_BUCKETS) * (to - from));
}

/** The largest absolute value over all channels and frames of a block. */
export function blockPeak(block: AudioBlock): number {
  let peak = 0;
  for (const plane of block.channels) for (const value of plane) peak = Math.max(peak, Math.abs(value));
  return Math.min(1, peak);
}

/** Lays one block over the buckets of the span, each frame into the bucket of its time. */
export function addBlockPeaks(peaks: number[], block: AudioBlock, from: number, to: number): void {
  const span = to - from;
  const buckets = peaks.length;
  for (const plane of block.channels) {
    for (let p = 0; p < plane.length; p++) {
      const time = block.timestamp + p / block.sampleRate;
      const bucket = Math.floor(((time - from) / span) * buckets);
      if (bucket < 0 || bucket >= buckets) continue;
      const value = Math.min(1, Math.abs(plane[p]!));
      if (value > peaks[bucket]!) peaks[bucket] = value;
    }
  }
}

/** The source times of the thumbnail cells of a span, kept 20 ms before the end. */
export function thumbnailTimes(from: number, to: number, duration: number): number[] {
  return Array.from({ length: THUMBNAIL_CELLS }, (_, l) =>
    Math.max(0, Math.min(duration - 0.02, from + ((l + 0.5) / THUMBNAIL_CELLS) * (to - from))),
  );
}
