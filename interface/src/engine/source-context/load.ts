// The source context behind the trim strip: eight real frames of the visible span of a
// picture source packed into one small JPEG, or the waveform peaks of a sound's visible span.
// Both loops check the abort signal between frames and blocks, and yield to the page.
import { ALL_FORMATS, AudioSampleSink, BlobSource, Input, type AudioSample } from "../media-toolkit.ts";
import type { MediaItem } from "../../model/media-item";
import { context2d, createCanvas, openFrameReader, releaseCanvas } from "../still/index.ts";
import { yieldToEvents } from "../yield";
import { SOURCE_CONTEXT_MESSAGES as MSG } from "./messages";
import { CELL, FRAME_WIDTH, PEAK_BUCKETS, THUMBNAIL_CELLS, THUMBNAIL_QUALITY } from "./meta";
import { addBlockPeaks, blockPeak, isSampledSpan, sampledPeakTimes, thumbnailTimes, type AudioBlock } from "./peaks";

export interface SourceContext {
  kind: "thumbnails" | "waveform";
  /** Thumbnails: one JPEG of eight 96 × 60 cells. */
  dataUrl?: string;
  /** Waveform: 128 peaks from 0 to 1. */
  peaks?: number[];
  start: number;
  end: number;
  /** Waveform: the span was longer than 60 s and was sampled. */
  sampled?: boolean;
}

export type ContextItem = Pick<
  MediaItem,
  "id" | "kind" | "file" | "width" | "height" | "duration" | "inputFormat" | "sourceId"
>;

/** Throws the "Aborted" error when the signal is aborted. */
export function checkNotAborted(signal?: AbortSignal): void {
  if (signal?.aborted) throw new DOMException(MSG.aborted, "AbortError");
}

async function thumbnails(item: ContextItem, from: number, to: number, signal?: AbortSignal): Promise<SourceContext> {
  const canvas = createCanvas(CELL.width * THUMBNAIL_CELLS, CELL.height);
  // A page canvas: its context is the page's own kind.
  const context = context2d(canvas) as CanvasRenderingContext2D;
  const reader = await openFrameReader(item, thumbnailTimes(from, to, item.duration));
  try {
    for (let cell = 0; cell < THUMBNAIL_CELLS; cell++) {
      checkNotAborted(signal);
      const picture = await reader.next();
      try {
        checkNotAborted(signal);
        // Drawn straight at the cell's scale: the same pixels as a 144 px frame cropped to cover.
        const frameHeight = (FRAME_WIDTH * picture.height) / Math.max(1, picture.width);
        const scale = Math.max(CELL.width / FRAME_WIDTH, CELL.height / frameHeight);
        const width = FRAME_WIDTH * scale;
        const height = frameHeight * scale;
        const left = cell * CELL.width;
        context.save();
        context.beginPath();
        context.rect(left, 0, CELL.width, CELL.height);
        context.clip();
        picture.draw(context, left + (CELL.width - width) / 2, (CELL.height - height) / 2, width, height);
        context.restore();
      } finally {
        picture.release();
      }
      await yieldToEvents();
    }
    return { kind: "thumbnails", dataUrl: canvas.toDataURL("image/jpeg", THUMBNAIL_QUALITY), start: from, end: to };
  } finally {
    await reader.close();
    releaseCanvas(canvas);
  }
}

function blockOf(sample: AudioSample): AudioBlock {
  const channels = Array.from({ length: sample.numberOfChannels }, (_, planeIndex) => {
    const plane = new Float32Array(sample.numberOfFrames);
    sample.copyTo(plane, { planeIndex, format: "f32-planar" });
    return plane;
  });
  return { timestamp: sample.timestamp, sampleRate: sample.sampleRate, channels };
}

async function waveform(item: ContextItem, from: number, to: number, signal?: AbortSignal): Promise<SourceContext> {
  if (!item.file) throw new Error(MSG.noFile);
  const input = new Input({ source: new BlobSource(item.file), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryAudioTrack().catch(() => null);
    if (!track || !(await track.canDecode().catch(() => false))) throw new Error(MSG.cannotDecode);
    const sink = new AudioSampleSink(track);
    const peaks = new Array<number>(PEAK_BUCKETS).fill(0);
    const sampled = isSampledSpan(from, to);
    if (sampled) {
      let bucket = 0;
      for await (const sample of sink.samplesAtTimestamps(sampledPeakTimes(from, to))) {
        try {
          checkNotAborted(signal);
          if (sample) peaks[bucket] = blockPeak(blockOf(sample));
        } finally {
          sample?.close();
        }
        bucket++;
      }
    } else {
      let count = 0;
      for await (const sample of sink.samples(from, to)) {
        try {
          checkNotAborted(signal);
          addBlockPeaks(peaks, blockOf(sample), from, to);
        } finally {
          sample.close();
        }
        if (++count % 64 === 0) await yieldToEvents();
      }
    }
    checkNotAborted(signal);
    return { kind: "waveform", peaks, start: from, end: to, sampled };
  } finally {
    input.dispose();
  }
}

/** The source context of an item's span `from`…`to` (seconds). */
export function loadSourceContext(
  item: ContextItem,
  from: number,
  to: number,
  signal?: AbortSignal,
): Promise<SourceContext> {
  const picture = item.kind !== "audio" && item.width > 0;
  return picture ? thumbnails(item, from, to, signal) : waveform(item, from, to, signal);
}
