// The pictures of a join's items, drawn onto the canvas at a rising list of source times: a
// video's decoded frames, a GIF's frames from its player, a still rendered once per segment.
import { VideoSampleSink, type Input, type VideoSample } from "../media-toolkit.ts";
import type { ItemSettings } from "../../model/media-item";
import { openGif, type GifPlayer } from "../gif";
import { createCanvas, releaseCanvas, renderOutputFrame } from "../still";
import type { JoinFrame } from "./canvas";
import type { JoinItem } from "./plan";

/** Draws one kind of item's pictures onto the canvas for a rising list of source times. */
export interface PictureSource {
  /**
   * Draws the picture of `time`; with `whole` set, a decoded frame of exactly the canvas's size
   * is handed back instead of drawn (the caller encodes and closes it).
   */
  draw(context: CanvasRenderingContext2D, time: number, whole?: boolean): Promise<VideoSample | void>;
  /** A video whose track gave no frame at all. */
  readonly empty: boolean;
  close(): Promise<void>;
}

function placeRect(frame: JoinFrame, width: number, height: number) {
  const sx = frame.width / width;
  const sy = frame.height / height;
  if (frame.fit === "fill") return { x: 0, y: 0, w: frame.width, h: frame.height };
  const scale = frame.fit === "cover" ? Math.max(sx, sy) : Math.min(sx, sy);
  const w = width * scale;
  const h = height * scale;
  return { x: (frame.width - w) / 2, y: (frame.height - h) / 2, w, h };
}

/** A video's frames at the times, decoded one ahead of drawing and drawn straight onto the canvas by the fit. */
export async function videoPictures(input: Input, frame: JoinFrame, times: number[]): Promise<PictureSource> {
  const track = await input.getPrimaryVideoTrack();
  const samples = new VideoSampleSink(track!).samplesAtTimestamps(times);
  const ask = () => {
    const next = samples.next();
    next.catch(() => undefined); // awaited in turn; a failure is not left unhandled meanwhile
    return next;
  };
  let upcoming = ask();
  let decoded = 0;
  return {
    async draw(context, _time, whole) {
      const { value } = await upcoming;
      upcoming = ask();
      if (!value) return;
      decoded++;
      const fits = value.rotation === 0 && value.displayWidth === frame.width && value.displayHeight === frame.height;
      if (whole && fits) return value;
      try {
        const rect = placeRect(frame, value.displayWidth, value.displayHeight);
        value.draw(context, rect.x, rect.y, rect.w, rect.h);
      } finally {
        value.close();
      }
    },
    get empty() {
      return decoded === 0;
    },
    async close() {
      const last = await upcoming.catch(() => undefined);
      last?.value?.close();
      await samples.return(undefined);
    },
  };
}

export async function gifPictures(item: JoinItem, frame: JoinFrame): Promise<PictureSource> {
  const player: GifPlayer = await openGif(item.file);
  const picture = createCanvas(player.width, player.height);
  const rect = placeRect(frame, player.width, player.height);
  return {
    async draw(context, time) {
      await player.draw(picture, time);
      context.drawImage(picture, rect.x, rect.y, rect.w, rect.h);
    },
    empty: false,
    // The player is shared with every other road that shows this file; only the canvas is ours.
    async close() {
      releaseCanvas(picture);
    },
  };
}

export async function stillPicture(item: JoinItem, settings: ItemSettings, frame: JoinFrame): Promise<PictureSource> {
  const rendered = await renderOutputFrame(
    item,
    {
      ...settings,
      format: "png",
      resizeMode: "both",
      width: frame.width,
      height: frame.height,
      fit: frame.fit,
      outputBackground: undefined,
      preventUpscale: false,
      layers: [],
    },
    0,
    false,
  );
  return {
    async draw(context) {
      context.drawImage(rendered, 0, 0);
    },
    empty: false,
    async close() {
      releaseCanvas(rendered);
    },
  };
}

export const nothingToDraw: PictureSource = { async draw() {}, empty: false, async close() {} };
