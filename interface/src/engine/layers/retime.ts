// Moving a layer list from one timeline onto another: the layers are cut to a window of the
// first timeline (or stretched over all of it) and shifted so the window starts at a new time.
import type { Layer } from "../../model/layer";

/**
 * The layers seen through the window of `length` seconds from `windowStart`, shifted so the window
 * starts at `targetStart`. A layer keeps the part of itself inside the window, or spans the whole
 * window when `whole` is set; one with nothing left is dropped. An audio layer cut at its front
 * plays on from where the cut falls, and subtitle cues move with the shift (they are not cut).
 */
export function retimeLayers(
  layers: readonly Layer[],
  windowStart: number,
  targetStart: number,
  length: number,
  whole: boolean,
): Layer[] {
  const shift = targetStart - windowStart;
  const windowEnd = windowStart + length;
  return layers.flatMap((layer): Layer[] => {
    const start = whole ? windowStart : Math.max(layer.start, windowStart);
    const end = whole ? windowEnd : Math.min(layer.end, windowEnd);
    if (!(end > start)) return [];
    const span = { start: start + shift, end: end + shift };
    if (layer.kind === "audio") {
      const cut = whole ? 0 : Math.max(0, start - layer.start);
      return [{ ...layer, ...span, offset: layer.offset + cut }];
    }
    if (layer.kind === "subtitles") {
      const cues = layer.cues.map((cue) => ({ ...cue, start: cue.start + shift, end: cue.end + shift }));
      return [{ ...layer, ...span, cues }];
    }
    return [{ ...layer, ...span }];
  });
}
