// An item's output frames (without layers) at a rising list of times, from one reader of its
// source: a video is decoded forward once instead of being sought again for every frame, and the
// next picture is decoded while the caller works on the current frame.
import type { ItemSettings } from "../../model/media-item";
import { roadUnavailable } from "../messages";
import { openFrameReader, type ReadPicture } from "./frame-reader";
import { composeOutputFrame, outputFrameHooks, type FrameItem, type OutputFrameHooks } from "./output-frame";

/** Yields one output frame per time, in the order given; `close` ends the reading on every path. */
export interface OutputFrames {
  /**
   * Draws the next frame into `canvas` (a canvas this reader gave before) and answers it, or into
   * a new canvas that the caller releases.
   */
  next(canvas?: HTMLCanvasElement): Promise<HTMLCanvasElement>;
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
  return {
    async next(canvas) {
      const picture = await (ahead ?? read() ?? reader.next());
      ahead = read();
      try {
        return composeOutputFrame(item, settings, picture, size, canvas);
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
