// A time edit put on the 0.01 s grid and kept inside its span.

/**
 * `value` for the edge of the span start … end of a `duration`-second timeline, rounded to
 * 0.01 s and kept at least 0.01 s (or the whole timeline, when shorter) from the other edge.
 * A value that is not a finite number leaves the edge where it is.
 */
export function clampTrimEdit(
  edge: "start" | "end",
  value: number,
  start: number,
  end: number,
  duration: number,
): number {
  if (!Number.isFinite(value)) return edge === "start" ? start : end;
  const gap = Math.min(0.01, duration);
  const rounded = Math.round(value * 100) / 100;
  return edge === "start"
    ? Math.max(0, Math.min(end - gap, rounded))
    : Math.min(duration, Math.max(start + gap, rounded));
}
