// Mixing decoded sample blocks into the mix buffer, without any file access: where a block lands
// on the timeline, which frames a source may add to, and how its channels map onto the output.
import type { AudioLayer } from "../../model/layer";
import { inWindow } from "./draw";

/** The mix buffer: one plane of float samples per output channel. */
export interface MixPlanes {
  rate: number;
  /** Source time of frame 0. */
  start: number;
  planes: Float32Array[];
}

/** One decoded block of a source: planes at its own rate, starting at `timestamp` of the source file. */
export interface SampleBlock {
  timestamp: number;
  sampleRate: number;
  planes: Float32Array[];
}

/** Either the item's own sound or one enabled audio layer. */
export type MixSource = { kind: "item"; replacing: readonly AudioLayer[] } | { kind: "layer"; layer: AudioLayer };

// Times are multiplied into frame counts; a time that lands within this share of a frame of an
// integer counts as that integer, so blocks that meet on a frame neither overlap nor leave a gap.
const FRAME_TOLERANCE = 1e-6;
const ceilFrames = (seconds: number, rate: number) => Math.ceil(seconds * rate - FRAME_TOLERANCE);
const floorFrames = (seconds: number, rate: number) => Math.floor(seconds * rate + FRAME_TOLERANCE);

export function createMix(seconds: number, rate: number, channels: number, start: number): MixPlanes {
  const length = Math.ceil(seconds * rate);
  return { rate, start, planes: Array.from({ length: channels }, () => new Float32Array(length)) };
}

/** The stretch of a source file to decode for the selection, or null when nothing of it plays. */
export function sourceWindow(
  source: MixSource,
  selectionStart: number,
  selectionEnd: number,
): { from: number; to: number } | null {
  if (source.kind === "item") return { from: selectionStart, to: selectionEnd };
  const { layer } = source;
  const from = layer.offset + Math.max(0, selectionStart - layer.start);
  const to = layer.offset + Math.min(layer.end, selectionEnd) - layer.start;
  return to > from ? { from, to } : null;
}

/** Adds one block of a source to the mix: sample and hold at the block's rate, channels mapped, gain applied. */
export function addBlock(mix: MixPlanes, source: MixSource, block: SampleBlock): void {
  const { rate, start, planes } = mix;
  const length = planes[0]?.length ?? 0;
  const count = block.planes[0]?.length ?? 0;
  if (count === 0 || length === 0) return;
  const S = source.kind === "item" ? block.timestamp : source.layer.start + block.timestamp - source.layer.offset;
  const duration = count / block.sampleRate;
  const first = Math.max(0, ceilFrames(S - start, rate));
  const last = Math.min(length, ceilFrames(S + duration - start, rate));
  const gain = source.kind === "item" ? 1 : source.layer.gain;
  const sourceChannels = block.planes.length;
  for (let k = first; k < last; k++) {
    const T = start + k / rate;
    if (source.kind === "layer" ? !inWindow(source.layer, T) : source.replacing.some((layer) => inWindow(layer, T)))
      continue;
    const index = Math.min(count - 1, Math.max(0, floorFrames(T - S, block.sampleRate)));
    for (let c = 0; c < planes.length; c++) {
      const value =
        planes.length === 1 && sourceChannels === 2
          ? (block.planes[0][index] + block.planes[1][index]) / 2
          : block.planes[Math.min(c, sourceChannels - 1)][index];
      planes[c][k] += value * gain;
    }
  }
}

/** Every sample to −1 … +1. */
export function clampMix(mix: MixPlanes): void {
  for (const plane of mix.planes) for (let i = 0; i < plane.length; i++) plane[i] = Math.max(-1, Math.min(1, plane[i]));
}
