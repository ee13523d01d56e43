// Whether an encoded output carries the picture that was asked of it. The duration, sizes and a
// decodable first frame say nothing of what the frames show: an encoder that budgets for the
// wrong frame rate writes flat grey frames of a few dozen bytes that pass every other check. Two
// facts catch it: the first output frame against the first frame handed to the encoder (small
// thumbnails, so encoding noise does not count), and the video bitrate against what the request
// and the source's own detail allow.
import { EncodedPacketSink, type InputVideoTrack, type VideoSample } from "../media-toolkit.ts";
import { CONVERSION_MESSAGES as MSG } from "./messages.ts";

/** Side of the square thumbnails that are compared. */
export const THUMBNAIL_SIDE = 16;
/** Root-mean-square difference (RGB, 0–1) above which the first frame is not the source's. */
export const MAX_PICTURE_DIFFERENCE = 0.2;
/** An output carrying less than this share of the bits it could hold is refused. */
export const MIN_BITRATE_SHARE = 0.25;

export type Thumbnail = Uint8ClampedArray;

/** The frame drawn at THUMBNAIL_SIDE × THUMBNAIL_SIDE, as RGBA bytes. */
export function thumbnailOf(sample: Pick<VideoSample, "draw">): Thumbnail {
  const canvas = new OffscreenCanvas(THUMBNAIL_SIDE, THUMBNAIL_SIDE);
  const context = canvas.getContext("2d", { willReadFrequently: true })!;
  sample.draw(context, 0, 0, THUMBNAIL_SIDE, THUMBNAIL_SIDE);
  return context.getImageData(0, 0, THUMBNAIL_SIDE, THUMBNAIL_SIDE).data;
}

/** Root-mean-square difference of two RGBA thumbnails over their colour channels, 0–1. */
export function pictureDifference(a: Thumbnail, b: Thumbnail): number {
  if (a.length !== b.length || a.length === 0) return 1;
  let sum = 0;
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    for (let c = 0; c < 3; c++) {
      const d = (a[i + c]! - b[i + c]!) / 255;
      sum += d * d;
      count += 1;
    }
  }
  return Math.sqrt(sum / count);
}

export interface BitrateFacts {
  /** The job's video bitrate, b/s. */
  requested: number;
  /** The source video's average bitrate and display size, when known. */
  source?: { bitrate?: number; width: number; height: number };
  /** The output's picture size. */
  output: { width: number; height: number };
}

/**
 * The bitrate an output can be expected to reach: the request, or less when the source itself
 * holds less detail in the kept range (its bitrate per pixel, at the output's size; never scaled
 * up). Simple pictures need few bits whatever was asked.
 */
export function expectedBitrate({ requested, source, output }: BitrateFacts): number {
  if (!source?.bitrate || !(source.width > 0 && source.height > 0)) return requested;
  const scale = Math.min(1, (output.width * output.height) / (source.width * source.height));
  return Math.min(requested, source.bitrate * scale);
}

export interface PictureFacts extends BitrateFacts {
  /** The output video's measured average bitrate. */
  measured?: number;
  /** How far the first output frame is from the first frame the encoder was given. */
  difference?: number;
}

/** Fails when the output's picture or bitrate is far from what was asked. */
export function checkPicture(facts: PictureFacts): void {
  if (facts.difference !== undefined && facts.difference > MAX_PICTURE_DIFFERENCE) {
    throw new Error(MSG.pictureMismatch);
  }
  if (facts.measured !== undefined && facts.measured < expectedBitrate(facts) * MIN_BITRATE_SHARE) {
    throw new Error(MSG.bitrateShortfall);
  }
}

/** The source video's bitrate over the frames that begin in `start` … `end`, from its packets' sizes. */
export async function bitrateIn(track: InputVideoTrack, start: number, end: number): Promise<number | undefined> {
  if (!(end > start)) return undefined;
  const sink = new EncodedPacketSink(track);
  const first = await sink.getKeyPacket(start, { metadataOnly: true });
  let bytes = 0;
  // Packets come in decode order: reordered frames may stand a little past the end.
  for await (const packet of sink.packets(first ?? undefined, undefined, { metadataOnly: true })) {
    if (packet.timestamp > end + 1) break;
    if (packet.timestamp >= start && packet.timestamp < end) bytes += packet.byteLength;
  }
  return (bytes * 8) / (end - start);
}
