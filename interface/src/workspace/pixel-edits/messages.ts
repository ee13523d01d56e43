// Every sentence of the on-device pixel edits, exactly as the user reads it.
export const PIXEL_EDIT_TEXTS = {
  cutoutFailed: "This cutout works best with a solid background and a distinct subject.",
  started: "Applying a local pixel edit. 0 API tokens.",
  created: (file: string, bytes: string) => `Created ${file} (${bytes} bytes).`,
  failed: (name: string, message: string) => `${name}: ${message}`,
  previewsReady: (count: number) => `${count} local previews ready.`,
  previewReady: "Local edit ready.",
  announceMany: (count: number) => `${count} edited previews ready to review`,
  announceOne: "Edited preview ready to review",
  offerReason: "Local cutout could not isolate the subject in these images.",
  keepOne: "Keep as new version",
  keepMany: (count: number) => (count === 1 ? "Keep 1 version" : `Keep ${count} versions`),
  discard: "Discard previews",
  pickPreview: "Preview edited image",
  partlyKept: (kept: number, left: number) =>
    `${kept} ${kept === 1 ? "version" : "versions"} kept. ${left} could not be added to the workspace.`,
  keptOne: "Edited version kept.",
  keptMany: (count: number) => `${count} edited versions selected for export.`,
  announceKeptOne: "Edited version kept",
  announceKeptMany: (count: number) => `${count} edited versions kept`,
} as const;
