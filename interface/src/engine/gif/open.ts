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
