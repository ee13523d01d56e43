import { GifReader } from "omggif";
import { GifPlayer } from "./player";

const caches = {
  browser: new WeakMap<Blob, Promise<GifPlayer>>(),
  exact: new WeakMap<Blob, Promise<GifPlayer>>(),
};

async function build(source: Blob, exactTiming: boolean): Promise<GifPlayer> {
  const bytes = new Uint8Array(await source.arrayBuffer());
  return new GifPlayer(new GifReader(bytes), bytes, exactTiming);
}

/**
 * The player of a GIF source; one per Blob and timing mode. Every call for the same Blob and
 * mode gets the same promise, also while the first is pending, and a failure stays cached.
 */
export function openGif(source: Blob, exactTiming = false): Promise<GifPlayer> {
  const cache = exactTiming ? caches.exact : caches.browser;
  let player = cache.get(source);
  if (!player) {
    player = build(source, exactTiming);
    cache.set(source, player);
  }
  return player;
}
