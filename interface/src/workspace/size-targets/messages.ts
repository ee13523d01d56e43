// Every sentence of the size-target tests, exactly as the user reads it.
export const SIZE_TARGET_TEXTS = {
  positiveLimit: "Enter a positive size limit.",
  stillFormat: "Choose JPEG, PNG, WebP, or AVIF for this draft.",
  missedLimit: "The test encodes missed the limit. Try a smaller width or a different format.",
  started: "Encoding in the browser and measuring each result against the requested settings.",
  tested: (name: string, format: string, width: number, height: number, bytes: string) =>
    `${name} → ${format.toUpperCase()}, ${width} × ${height}, ${bytes} bytes.`,
  failed: (name: string, message: string) => `${name}: ${message}`,
  selectionChanged: "Selection changed. Run the request again to apply settings to the current selection.",
  settingsChanged: "Settings changed during testing. Run the request again to test this image.",
  keepOriginal: "Keep original dimensions",
  resizeWidth: (width: number) => `Resize to ${width} px wide`,
  quality: (from: number, to: number) => `Quality ${from}% → ${to}%`,
  formatChange: (from: string, to: string) => `${from.toUpperCase()} → ${to.toUpperCase()}`,
  alreadyMatch: "Current settings already match",
  settingsUpdated: "Export settings updated",
  files: (count: number) => (count === 1 ? "1 file" : `${count} files`),
  under: (size: string) => `under ${size}`,
  testOutput: "test output",
  appliedLabel: "Applied settings",
  appliedImages: (count: number) => `Applied settings to ${count} ${count === 1 ? "image" : "images"}`,
  appliedFile: "Applied settings to this file",
} as const;
