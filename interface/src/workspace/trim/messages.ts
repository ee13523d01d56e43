// The trim editor's texts.
export const TRIM_TEXTS = {
  heading: "Keep the good part.",
  summary: (full: number, selected: number) => `Full ${full.toFixed(2)} s · Selected ${selected.toFixed(2)} s`,
  zoomOut: "Zoom out trim timeline",
  zoomIn: "Zoom in trim timeline",
  fit: "Fit entire clip",
  hint: "Drag either handle · hold to zoom · scroll horizontally",
  trimStart: "Trim start",
  trimEnd: "Trim end",
  startField: "Start · seconds",
  endField: "End · seconds",
  seconds: (value: number) => `${value.toFixed(2)} seconds`,
  joined: "Joined timeline · clip boundaries follow queue order",
  loading: "Loading source context…",
  failed: "Source context unavailable. Trimming still works.",
  thumbnails: "Actual source frames · thumbnails refresh as you zoom and scroll",
  sampledWaveform: "Sampled source waveform · zoom in for detailed PCM peaks",
  waveform: "Source waveform · decoded audio peaks",
  plain: "Source timeline",
} as const;

/** The note under the strip for the context's state. */
export function contextNote(
  joined: boolean,
  loading: boolean,
  error: string | null,
  context: { kind: "thumbnails" | "waveform"; sampled?: boolean } | null,
): string {
  if (joined) return TRIM_TEXTS.joined;
  if (loading) return TRIM_TEXTS.loading;
  if (error !== null) return TRIM_TEXTS.failed;
  if (context?.kind === "thumbnails") return TRIM_TEXTS.thumbnails;
  if (context?.kind === "waveform") return context.sampled ? TRIM_TEXTS.sampledWaveform : TRIM_TEXTS.waveform;
  return TRIM_TEXTS.plain;
}
