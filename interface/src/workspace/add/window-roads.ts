// The engine roads that adding files uses in the window: the engine's GIF player, still-image
// sniffing and loading, probing and identifiers, the web engine's encoder probes, and the
// queue-row thumbnails. Tests build their own `AddRoads`; the screen takes these.
//
// The engine modules (and the media toolkit under them) load on first use, so the first screen
// does not wait for them to be fetched and evaluated.

import type { openGif } from "../../engine/gif";
import { newId } from "../../model/id";
import type { AddRoads, ShellBridge } from "./add-files";
import { cachedCanEncode, type CanEncode } from "./container";
import type { MediaItem } from "../../model/media-item";
import type { InvokeCommand } from "../item";

export const THUMBNAIL_WIDTH = 160;
const VIDEO_THUMBNAIL_QUALITY = 0.7;

type Player = Awaited<ReturnType<typeof openGif>>;

/** Asks the web engine whether it encodes a codec (H.264 and VP9 at 1280 × 720). */
export const webEngineCanEncode: CanEncode = async (codec) => {
  const { canEncodeAudio, canEncodeVideo } = await import("../../engine/media-toolkit");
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
  const frame = await player.draw(canvas(player.width, player.height), 0);
  const out = canvas(THUMBNAIL_WIDTH, thumbnailHeight(player.width, player.height));
  out.getContext("2d")!.drawImage(frame, 0, 0, out.width, out.height);
  return out.toDataURL("image/png");
}

/** The video's frame at 0 s, 160 px wide, as a JPEG data URL of quality 0.7. */
export async function videoThumbnail(item: MediaItem): Promise<string> {
  const { renderSourceFrame } = await import("../../engine/still");
  const frame = await renderSourceFrame(item, 0, THUMBNAIL_WIDTH);
  return frame.toDataURL("image/jpeg", VIDEO_THUMBNAIL_QUALITY);
}

/** The roads of the window, with any of them replaced. */
export function windowAddRoads(
  invokeCommand: InvokeCommand,
  overrides: Partial<AddRoads<Player>> = {},
): AddRoads<Player> & ShellBridge {
  return {
    openGif: async (file) => (await import("../../engine/gif")).openGif(file),
    gifThumbnail,
    sniffStillImage: async (file) => (await import("../../engine/still/sniff")).sniffStillImage(file),
    loadImageInfo: async (file) => (await import("../../engine/still")).loadImageInfo(file),
    preferStereoAudio: async (file) => (await import("../../engine/spatial-audio")).preferStereoAudio(file),
    probeMedia: async (file) => (await import("../../engine/probe")).probeMedia(file),
    canEncode: cachedCanEncode(webEngineCanEncode),
    videoThumbnail,
    objectUrl: (file) => URL.createObjectURL(file),
    newId: () => newId(),
    invokeCommand,
    ...overrides,
  };
}
