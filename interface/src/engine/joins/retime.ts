// Shared audio layers, timed on the output, moved onto one item's source timeline for its part.
import type { AudioLayer } from "../../model/layer";

/**
 * Each layer cut to the `length` seconds that start at `from` on its own timeline and shifted so
 * that this span starts at `sourceStart`; its offset grows by what was cut from its front. A layer
 * with nothing left in the span is dropped.
 */
export function retimeLayers(
  layers: readonly AudioLayer[],
  from: number,
  length: number,
  sourceStart: number,
): AudioLayer[] {
  const to = from + length;
  return layers.flatMap((layer) => {
    const start = Math.max(layer.start, from);
    const end = Math.min(layer.end, to);
    if (!(end > start)) return [];
    return [
      {
        ...layer,
        start: sourceStart + (start - from),
        end: sourceStart + (end - from),
        offset: layer.offset + (start - layer.start),
      },
    ];
  });
}
