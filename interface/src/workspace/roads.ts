// The engine roads that adding files uses in the window: the engine's GIF player, still-image
// sniffing, probing and identifiers, the web engine's encoder probes, and the queue-row
// thumbnails. Tests build their own `AddRoads`; the screen takes these.

import { ALL_FORMATS, BlobSource, CanvasSink, Input, canEncodeAudio, canEncodeVideo } from "mediabunny";
import { openGif } from "../engine/gif";
import { probeMedia } from "../engine/probe";
import type { ImageInfo } from "../engine/records";
import { newId } from "../engine/records";
import { sniffStillImage } from "../engine/still/sniff";
import type { AddRoads, ShellBridge } from "./add-files";
import { cachedCanEncode, type CanEncode } from "./container";
import type { InvokeCommand, MediaItem } from "./item";

export const THUMBNAIL_WIDTH = 160;
const VIDEO_THUMBNAIL_QUALITY = 0.7;

type Player = Awaited<ReturnType<typeof openGif>>;

/** Asks the web engine whether it encodes a codec (H.264 and VP9 at 1280 × 720). */
export const webEngineCanEncode: CanEncode = async (codec) => {
  switch (codec) {
    case "avc":
    case "vp9":
      return canEncodeVideo(codec, { width: 1280, height: 720 });
    case "aac":
    case "opus":
      return canEncodeAudio(codec, { numberOfChannels: 2, sampleRate: 48_000 });
  }
};

function thumbnailHeight(width: number, height: number): number {
  return Math.max(1, Math.round((THUMBNAIL_WIDTH * height) / Math.max(1, width)));
}

function canvas(width: number, height: number): HTMLCanvasElement {
  const surface = document.createElement("canvas");
  surface.width = width;
  surface.height = height;
  return surface;
}

/** The GIF's frame at 0 s, 160 px wide, as a PNG data URL. */
export async function gifThumbnail(player: Player): Promise<string> {
  const frame = player.draw(canvas(player.width, player.height), 0);
  const out = canvas(THUMBNAIL_WIDTH, thumbnailHeight(player.width, player.height));
  out.getContext("2d")!.drawImage(frame, 0, 0, out.width, out.height);
  return out.toDataURL("image/png");
}

/** The video's frame at 0 s (its first frame), 160 px wide, as a JPEG data URL of quality 0.7. */
export async function videoThumbnail(item: MediaItem): Promise<string> {
  const input = new Input({ source: new BlobSource(item.file), formats: ALL_FORMATS });
  try {
    const track = await input.getPrimaryVideoTrack();
    if (!track) throw new Error("No video track.");
    const width = await track.getDisplayWidth();
    const height = await track.getDisplayHeight();
    const sink = new CanvasSink(track, { width: THUMBNAIL_WIDTH, height: thumbnailHeight(width, height), fit: "fill" });
    const start = Math.max(0, await track.getFirstTimestamp());
    const frame = await sink.getCanvas(start);
    if (!frame) throw new Error("No frame at the start of the video.");
    const out = canvas(frame.canvas.width, frame.canvas.height);
    out.getContext("2d")!.drawImage(frame.canvas, 0, 0);
    return out.toDataURL("image/jpeg", VIDEO_THUMBNAIL_QUALITY);
  } finally {
    input.dispose();
  }
}

/**
 * The spatial-audio step for recordings whose spatial track the web engine cannot decode.
 * Not part of this build yet: every file passes unchanged.
 */
export async function preferStereoAudioNotBuilt(file: File): Promise<File> {
  return file;
}

/**
 * Plain still-image facts from the web engine's own decoder: size, a PNG thumbnail at most
 * 160 px on the long side, and an object URL as preview. Stands in until the still-image
 * pipeline's loader is wired in.
 */
export async function decodeImageInfo(file: File): Promise<ImageInfo> {
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const { naturalWidth: width, naturalHeight: height } = image;
    if (!width || !height) throw new Error("Image cannot be decoded.");
    const scale = Math.min(1, THUMBNAIL_WIDTH / Math.max(width, height));
    const thumb = canvas(Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale)));
    thumb.getContext("2d")!.drawImage(image, 0, 0, thumb.width, thumb.height);
    return { width, height, thumbnail: thumb.toDataURL("image/png"), preview: url };
  } catch (error) {
    URL.revokeObjectURL(url);
    throw error;
  }
}

/** The roads of the window, with any of them replaced. */
export function windowAddRoads(
  invokeCommand: InvokeCommand,
  overrides: Partial<AddRoads<Player>> = {},
): AddRoads<Player> & ShellBridge {
  return {
    openGif: (file) => openGif(file),
    gifThumbnail,
    sniffStillImage,
    loadImageInfo: decodeImageInfo,
    preferStereoAudio: preferStereoAudioNotBuilt,
    probeMedia,
    canEncode: cachedCanEncode(webEngineCanEncode),
    videoThumbnail,
    objectUrl: (file) => URL.createObjectURL(file),
    newId: () => newId(),
    invokeCommand,
    ...overrides,
  };
}
