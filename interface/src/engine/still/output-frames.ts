// An item's output frames (without layers) at a rising list of times, from one reader of its
// source: a video is decoded forward once instead of being sought again for every frame, and the
// next picture is decoded while the caller works on the current frame.
import type { ItemSettings } from "../../model/media-item";
import { roadUnavailable } from "../messages";
import { isPureScale } from "../webkit-fixes/index.ts";
import { openFrameReader, type ReadPicture } from "./frame-reader";
import {
  backgroundOf,
  composeOutputFrame,
  outputFrameHooks,
  type FrameItem,
  type OutputFrameHooks,
  type OutputSize,
} from "./output-frame";

/** An output frame: the decoder's own frame (the caller closes it), or a canvas. */
export type OutputFrame = { frame: VideoFrame; canvas?: undefined } | { canvas: HTMLCanvasElement; frame?: undefined };

/**
 * Whether a decoded frame, all of it visible, is the output picture of that size as it is or evenly
 * scaled; and opaque (the canvas road lays a picture with alpha on black).
 */
function isOutputPicture(frame: VideoFrame, size: OutputSize): boolean {
  const visible = frame.visibleRect;
  if (frame.format === null || frame.format.includes("A") || !visible) return false;
  const shown = { width: frame.displayWidth, height: frame.displayHeight };
  if (visible.width !== shown.width || visible.height !== shown.height) return false;
  return (shown.width === size.width && shown.height === size.height) || isPureScale(shown, size);
}

/** Yields one output frame per time, in the order given; `close` ends the reading on every path. */
export interface OutputFrames {
  /**
   * Draws the next frame into `canvas` (a canvas this reader gave before) and answers it, or into
   * a new canvas that the caller releases.
   */
  next(canvas?: HTMLCanvasElement): Promise<HTMLCanvasElement>;
  /**
   * Like `next`, but answers the decoder's own frame when the output frame is that picture
   * untouched (neither placed, edited nor laid on a background) at its own size or evenly scaled,
   * and `accepts` takes it, being told the output size. Present for readers that can give such
   * frames.
   */
  nextFrame?(
    canvas: HTMLCanvasElement | undefined,
    accepts: (frame: VideoFrame, size: { width: number; height: number }) => boolean,
  ): Promise<OutputFrame>;
  close(): Promise<void>;
}

export async function openOutputFrames(
  item: FrameItem,
  settings: ItemSettings,
  times: readonly number[],
  hooks: OutputFrameHooks = outputFrameHooks,
): Promise<OutputFrames> {
  if (!hooks.outputDimensions) throw new Error(roadUnavailable("image frames"));
  const size = hooks.outputDimensions(item, settings);
  const reader = await openFrameReader(item, times);
  let left = times.length;
  let ahead: Promise<ReadPicture> | undefined;
  const read = () => (left-- > 0 ? reader.next() : undefined);
  const nextPicture = async () => {
    const picture = await (ahead ?? read() ?? reader.next());
    ahead = read();
    return picture;
  };
  const untouched =
    item.kind === "video" &&
    !backgroundOf(item, settings) &&
    (settings.colorEdit?.mode ?? "none") === "none" &&
    settings.format !== "gif";
  return {
    async next(canvas) {
      const picture = await nextPicture();
      try {
        return composeOutputFrame(item, settings, picture, size, canvas);
      } finally {
        picture.release();
      }
    },
    async nextFrame(canvas, accepts) {
      const picture = await nextPicture();
      try {
        if (untouched && picture.videoFrame) {
          const frame = picture.videoFrame();
          if (isOutputPicture(frame, size) && accepts(frame, size)) return { frame };
          frame.close();
        }
        return { canvas: composeOutputFrame(item, settings, picture, size, canvas) };
      } finally {
        picture.release();
      }
    },
    async close() {
      await ahead?.then(
        (picture) => picture.release(),
        () => undefined,
      );
      ahead = undefined;
      await reader.close();
    },
  };
}
