// The comparison's hidden players: waiting for a video element to take its clip, and the
// engine's frame player for a clip the web view's player refuses.
import type { FramePlayer } from "../../engine/frame-player";
import { COMPARISON_TEXTS as T } from "./messages";

/** The video element or the frame player standing in for it. */
export type ClipPlayer = HTMLVideoElement | FramePlayer;

export const METADATA_TIMEOUT_MS = 10_000;

/** Resolves true once the player has the clip's metadata, false when it refuses the clip. */
export function metadata(video: HTMLVideoElement): Promise<boolean> {
  if (video.error) return Promise.resolve(false);
  if (video.readyState >= 1) return Promise.resolve(true);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => finish(new Error(T.metadataTimeout)), METADATA_TIMEOUT_MS);
    const finish = (outcome: boolean | Error) => {
      clearTimeout(timer);
      video.removeEventListener("loadedmetadata", ok);
      video.removeEventListener("error", failed);
      if (outcome instanceof Error) reject(outcome);
      else resolve(outcome);
    };
    const ok = () => finish(true);
    // This engine's player now and then refuses a blob address it plays on the next load.
    let retries = 1;
    const failed = () => {
      if (retries-- > 0) video.load();
      else finish(false);
    };
    video.addEventListener("loadedmetadata", ok);
    video.addEventListener("error", failed);
  });
}

/** The engine's player of a clip, at `at` seconds, or the unavailable text when it cannot open it either. */
export async function openFrames(clip: Blob | undefined, at: number): Promise<FramePlayer> {
  const { FramePlayer } = await import("../../engine/frame-player");
  const player = clip ? await FramePlayer.open(clip).catch(() => null) : null;
  if (!player) throw new Error(T.cannotPlay);
  player.currentTime = at;
  return player;
}
