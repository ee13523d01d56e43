import { ALL_FORMATS, BlobSource, Input, VideoSampleSink } from "../media-toolkit.ts";
import type { MediaItem } from "../../model/media-item";
import { openGif } from "../gif";
import { context2d, createCanvas, releaseCanvas, scaleToCanvas } from "./canvas";
import { decodeToCanvas } from "./decode";
import { proportionalHeight } from "./geometry";
import { STILL_MESSAGES } from "./messages";

export type SourceItem = Pick<
  MediaItem,
  "kind" | "inputFormat" | "file" | "width" | "height" | "duration" | "sourceId"
>;

/** How a phone build's native engine hands over a lossless frame as a data URL. */
export type NativeThumbnail = (sourceId: string, time: number, width: number) => Promise<string>;

export const sourceFrameHooks: { nativeThumbnail?: NativeThumbnail } = {};

async function videoFrame(file: Blob, time: number): Promise<HTMLCanvasElement> {
  const input = new Input({ source: new BlobSource(file), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track) throw new Error(STILL_MESSAGES.noVideoFrame);
    const duration = await input.computeDuration();
    let at = Math.min(Math.max(0, time), Math.max(0, duration - 0.02));
    at = Math.max(at, await track.getFirstTimestamp());
    const sample = await new VideoSampleSink(track).getSample(at);
    if (!sample) throw new Error(STILL_MESSAGES.noFrameAtTime);
    try {
      const canvas = createCanvas(await track.getDisplayWidth(), await track.getDisplayHeight());
      sample.draw(context2d(canvas), 0, 0, canvas.width, canvas.height);
      return canvas;
    } finally {
      sample.close();
    }
  } finally {
    input.dispose();
  }
}

async function sourcePicture(
  item: SourceItem,
  time: number,
  width: number | undefined,
  exactGifTiming: boolean,
): Promise<HTMLCanvasElement> {
  if (item.sourceId) {
    const nativeThumbnail = sourceFrameHooks.nativeThumbnail;
    if (!nativeThumbnail) throw new Error("Native media is not available.");
    return decodeToCanvas(await nativeThumbnail(item.sourceId, time, width ?? item.width));
  }
  if (item.kind === "image") return decodeToCanvas(item.file);
  if (item.inputFormat === "GIF") {
    const player = await openGif(item.file, exactGifTiming);
    return player.draw(createCanvas(player.width, player.height), time);
  }
  return videoFrame(item.file, time);
}

/** The source picture of any item at a time, optionally scaled to a width. */
export async function renderSourceFrame(
  item: SourceItem,
  time: number,
  width?: number,
  exactGifTiming = false,
): Promise<HTMLCanvasElement> {
  const picture = await sourcePicture(item, time, width, exactGifTiming);
  if (width === undefined) return picture;
  const canvas = scaleToCanvas(picture, width, proportionalHeight(width, item.width, item.height));
  releaseCanvas(picture);
  return canvas;
}
