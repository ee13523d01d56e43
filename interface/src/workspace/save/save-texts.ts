// Exact texts of saving, the destination control and its dialog.

export const saveTexts = {
  nothingToSave: "Export at least one file before saving.",
  noOutput: (name: string) => `No downloadable output for ${name}. Export it first.`,
  outputGone: (name: string) => `No downloadable output for ${name}.`,
  folderLimit: "Folder saving currently supports files up to 150 MB. Use Download for larger files.",
  alreadySaving: "A save is already in progress.",
  pickerFailed: "Could not open the folder picker. Try again.",
  downloadStarted: "Download started: ",
  zipName: "vantrel-exports.zip",
  zipStarted: (count: number) => `Download started: vantrel-exports.zip (${count} files)`,
  downloadZip: "Download a ZIP",
  downloadFile: "Download file",
  chooseFolder: "Choose folder…",
  destinationLabel: "Destination:",
  dialogTitle: "Export destination",
  dialogSource: "Choose where Vantrel saves exports.",
  optionsGroup: "Destination options",
  conflictLabel: "If a name exists",
  keepBoth: "Keep both",
  skipExisting: "Skip existing files",
} as const;

/** The text form of a failure: an interface error is "Kind: sentence", a shell answer its bare sentence. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  if (typeof error === "string") return error;
  return String(error);
}
