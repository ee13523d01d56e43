import { browserGifDeps, type GifClientDeps } from "../../workers/gif/client/client";
import { GifPlayer } from "./player";

const caches = {
  browser: new WeakMap<Blob, Promise<GifPlayer>>(),
  exact: new WeakMap<Blob, Promise<GifPlayer>>(),
};

async function build(source: Blob, exactTiming: boolean, deps: GifClientDeps): Promise<GifPlayer> {
  return GifPlayer.open(await source.arrayBuffer(), exactTiming, deps);
}

/**
 * The player of a GIF source; one per Blob and timing mode. Every call for the same Blob and
 * mode gets the same promise, also while the first is pending, and a failure stays cached.
 *
 * The player is shared by every road and panel that shows the file, so none of them closes it:
 * it lives as long as the Blob, and `releaseGif` ends it when the file leaves the workspace.
 */
export function openGif(source: Blob, exactTiming = false, deps: GifClientDeps = browserGifDeps): Promise<GifPlayer> {
  const cache = exactTiming ? caches.exact : caches.browser;
  let player = cache.get(source);
  if (!player) {
    player = build(source, exactTiming, deps);
    cache.set(source, player);
  }
  return player;
}

/**
 * A player outside the caches, for a caller that reads a file once and closes the player itself
 * (the check of a GIF just written): nobody else can be handed it.
 */
export function openUnsharedGif(
  source: Blob,
  exactTiming = false,
  deps: GifClientDeps = browserGifDeps,
): Promise<GifPlayer> {
  return build(source, exactTiming, deps);
}

/**
 * Ends the players of a file that left the workspace for good (both timing modes), so their
 * workers stop now rather than whenever the Blob is collected. A later `openGif` of the same
 * Blob opens it afresh.
 */
export async function releaseGif(source: Blob): Promise<void> {
  const players = [caches.browser, caches.exact].map((cache) => {
    const player = cache.get(source);
    cache.delete(source);
    return player;
  });
  for (const player of players) {
    // A file that never opened holds no worker.
    await player?.then((opened) => opened.close()).catch(() => undefined);
  }
}
