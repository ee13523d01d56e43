// The texts of the preview comparison, exactly as the user reads them.
export type PreviewView = "original" | "side" | "slider" | "output";

export const VIEWS: ReadonlyArray<{ value: PreviewView; label: string; name: string }> = [
  { value: "original", label: "Original", name: "View original" },
  { value: "side", label: "Side by side", name: "View original and output side by side" },
  { value: "slider", label: "Compare", name: "View original and output with comparison slider" },
  { value: "output", label: "Output", name: "View output" },
];

export const COMPARISON_TEXTS = {
  layout: "Preview layout",
  encoding: "Encoding preview…",
  unavailable: "Preview unavailable.",
  noFrame: "No visual frame.",
  loadingBar: "Loading preview",
  updating: "Updating preview…",
  original: "Original",
  originalAlt: "Original frame",
  originalCanvas: "Original video preview",
  editedOutput: "Edited output",
  output: "Output",
  editedAlt: "Edited image preview",
  outputAlt: "Encoded output frame",
  outputCanvas: "Output video preview",
  handle: "‹ ›",
  divider: "Comparison divider",
  audioCard: "Audio-only output preview",
  audioNote: "♫",
  audioOnly: "Audio output only",
  audioListen: "Use Play and Sound to listen.",
  noOutputImage: "Output preview unavailable.",
  zoomBar: "Preview zoom",
  zoomOut: "Zoom out",
  zoomIn: "Zoom in",
  zoomReset: "Reset preview zoom",
  zoomResetTitle: "Fit to preview",
  fit: "Fit",
  zoomHint: "Scroll or pinch to zoom.",
  zoomHintPan: " Drag to pan, or focus the preview and use the arrow keys.",
  play: "▶ Play",
  pause: "Pause",
  starting: "…",
  playName: "Play preview",
  pauseName: "Pause preview",
  position: "Preview position",
  sound: "Sound",
  soundName: "Preview sound",
  originalPlayback: "Original playback",
  stillOutputPlayback: " · source playback; output is a single frame",
  synchronized: " · synchronized",
  editedCaption: "Edited image · keep as a new version to export it.",
  encodingAudio: "Encoding audio preview…",
  encodingFrame: "Generating encoded output frame…",
  previous: "Previous preview · new preview unavailable.",
  checkDimensions: "Check dimensions",
  imageStage: "Preview image area",
  videoStage: "Video preview",
  audioFileOnly: "Audio-only file · no visual preview",
  metadataTimeout: "Playback metadata timed out.",
  cannotPlay: "This browser cannot play the original inline. Still-frame previews remain available.",
  originalUnavailable: "Original video is unavailable.",
  playerUnavailable: "Video player is unavailable.",
} as const;

/** "Output · MP4". */
export function outputCaption(format: string): string {
  return `Output · ${format.toUpperCase()}`;
}

/** "No video track · MP3". */
export function noVideoTrack(format: string): string {
  return `No video track · ${format.toUpperCase()}`;
}

/** "Encoded PNG frame · 640 × 360 px", or the dimensions' hint when they fail. */
export function encodedFrameCaption(format: string, size: { width: number; height: number } | null): string {
  const dims = size ? `${size.width} × ${size.height} px` : COMPARISON_TEXTS.checkDimensions;
  return `Encoded ${format.toUpperCase()} frame · ${dims}`;
}

/** "Preview section 2.00–4.00 s ". */
export function sectionButton(start: number, end: number): string {
  return `Preview section ${start.toFixed(2)}–${end.toFixed(2)} s `;
}

/** "1 second", "2.5 seconds". */
export function secondsText(seconds: number): string {
  const rounded = Math.round(seconds * 100) / 100;
  return `${rounded} ${rounded === 1 ? "second" : "seconds"}`;
}

/** The playback section's tooltip. */
export function sectionTooltip(section: { start: number; end: number }, trim: { start: number; end: number }): string {
  const partial = Math.abs(section.start - trim.start) > 0.005 || Math.abs(section.end - trim.end) > 0.005;
  const first = partial
    ? `This preview plays ${secondsText(section.end - section.start)} at a time.`
    : "This preview shows the full selection.";
  return `${first} Your export will be ${secondsText(trim.end - trim.start)} long.`;
}

/** "1.25 / 10.00 s". */
export function positionText(position: number, end: number): string {
  return `${position.toFixed(2)} / ${end.toFixed(2)} s`;
}
