// Source pictures of an item at a rising list of times, from one reader per export: a video is
// decoded forward once (each packet at most once), a GIF source composes forward frame by frame.
import { ALL_FORMATS, BlobSource, Input, VideoSampleSink, type VideoSample } from "../media-toolkit.ts";
import { openGif } from "../gif";
import { createCanvas, releaseCanvas } from "./canvas";
import { pictureOf, type SourcePicture } from "./output-frame";
import { STILL_MESSAGES } from "./messages";
import { renderSourceFrame, type SourceItem } from "./source-frame";

/** A source picture that is valid until `release`. */
export interface ReadPicture extends SourcePicture {
  release(): void;
  /**
   * The decoder's own frame of an unrotated video picture, as a new frame that the caller closes
   * (it stays valid after `release`).
   */
  videoFrame?(): VideoFrame;
}

/** Yields one picture per time, in the order given; `close` ends the reading on every path. */
export interface FrameReader {
  next(): Promise<ReadPicture>;
  close(): Promise<void>;
}

/** The last 20 ms of a video are not asked for: some files end their last frame early. */
const VIDEO_END_MARGIN = 0.02;

async function videoReader(file: Blob, times: readonly number[]): Promise<FrameReader> {
  const input = new Input({ source: new BlobSource(file), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track) throw new Error(STILL_MESSAGES.noVideoFrame);
    const last = Math.max(0, (await input.computeDuration()) - VIDEO_END_MARGIN);
    const first = await track.getFirstTimestamp();
    const clamped = times.map((time) => Math.max(first, Math.min(Math.max(0, time), last)));
    const samples = new VideoSampleSink(track).samplesAtTimestamps(clamped);
    return {
      async next() {
        const { value } = await samples.next();
        const sample: VideoSample | null | undefined = value ?? undefined;
        if (!sample) throw new Error(STILL_MESSAGES.noFrameAtTime);
        return {
          width: sample.displayWidth,
          height: sample.displayHeight,
          draw: (context, x, y, w, h) => sample.draw(context, x, y, w, h),
          release: () => sample.close(),
          ...(sample.rotation === 0 ? { videoFrame: () => sample.toVideoFrame() } : {}),
        };
      },
      async close() {
        await samples.return(undefined);
        input.dispose();
      },
    };
  } catch (error) {
    input.dispose();
    throw error;
  }
}

async function gifReader(file: Blob, times: readonly number[]): Promise<FrameReader> {
  const player = await openGif(file);
  let index = 0;
  return {
    // Each picture has its own canvas: the road holds this one and the next at once.
    async next() {
      const canvas = await player.draw(createCanvas(player.width, player.height), times[index++] ?? 0);
      return { ...pictureOf(canvas), release: () => releaseCanvas(canvas) };
    },
    async close() {},
  };
}

/** Any other source (a still, a native source): one picture per time. */
function oneByOneReader(item: SourceItem, times: readonly number[]): FrameReader {
  let index = 0;
  return {
    async next() {
      const canvas = await renderSourceFrame(item, times[index++] ?? 0);
      return { ...pictureOf(canvas), release: () => releaseCanvas(canvas) };
    },
    async close() {},
  };
}

/** The reader of an item's source pictures at `times` (rising). */
export function openFrameReader(item: SourceItem, times: readonly number[]): Promise<FrameReader> {
  if (item.sourceId === undefined && item.kind === "video") {
    return item.inputFormat === "GIF" ? gifReader(item.file, times) : videoReader(item.file, times);
  }
  return Promise.resolve(oneByOneReader(item, times));
}
