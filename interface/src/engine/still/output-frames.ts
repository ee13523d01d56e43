// An item's output frames (without layers) at a rising list of times, from one reader of its
// source: a video is decoded forward once instead of being sought again for every frame.
import type { ItemSettings } from "../../model/media-item";
import { roadUnavailable } from "../messages";
import { openFrameReader } from "./frame-reader";
import { composeOutputFrame, outputFrameHooks, type FrameItem, type OutputFrameHooks } from "./output-frame";

/** Yields one output frame per time, in the order given; `close` ends the reading on every path. */
export interface OutputFrames {
  /** A new canvas the caller releases. */
  next(): Promise<HTMLCanvasElement>;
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
  return {
    async next() {
      const picture = await reader.next();
      try {
        return composeOutputFrame(item, settings, picture, size);
      } finally {
        picture.release();
      }
    },
    close: () => reader.close(),
  };
}
