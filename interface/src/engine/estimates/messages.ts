// The method texts of size estimates, exactly as the user reads them beside a size.
export const ESTIMATE_METHODS = {
  wav: "PCM 16-bit audio · calculated samples plus WAV header overhead",
  audioBitrate: "Target audio bitrate · approximate; encoder and container affect size",
  videoBitrate: "Target bitrate · approximate; content and encoder affect size",
  shortClip: "Measured full short-clip preview · approximate until exported",
} as const;

/** "Measured <n> encoded sections · approximate; scene complexity varies". */
export function measuredSections(count: number): string {
  return `Measured ${count} encoded sections · approximate; scene complexity varies`;
}
