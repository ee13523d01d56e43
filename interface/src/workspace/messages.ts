// The workspace's own sentences for adding files and exporting, exactly as the user reads them.
// Tests compare against these.

export const WORKSPACE_MSG = {
  // the source budget
  budgetWithUndo: "This session holds up to 100 MB including recently deleted files. Try again after Undo expires.",
  budget: "This prototype supports up to 100 MB of source files per session.",

  // probing an added file
  notFinite: "Choose a finite media file.",
  hevcUndecodable:
    "This browser cannot decode this HEVC (H.265) video for editing. Try current Safari on iPhone or Mac, or use an H.264 copy.",
  tracksUndecodable: "This browser cannot decode every track in this file.",

  // notices about the video container
  stereoAudio: "Using the iPhone recording’s stereo audio. Spatial Audio is not included in exports.",
  noVideoEncoder: "No compatible video encoder is available here. Try an image, GIF, or supported audio output.",

  // a read of a shell source that answered something other than bytes
  noFileBytes: "The shell answered no file bytes.",

  // kept assistant edits
  keepFailed: "Could not add the edited versions.",

  // the export run
  memoryCeiling: "Exports exceed this prototype’s 150 MB memory limit.",
  saveUnavailable: "Save destination is unavailable.",
  cancelledSuffix: " Export cancelled; no automatic save started. Completed files remain available to save.",
  saveFailedPrefix: " Could not save automatically: ",
  saveFailedSuffix: ". Converted files are retained; use the save/download button to retry.",
  downloadStarted: "Download started:",

  // the Export button
  saving: "Saving…",
  exporting: "Exporting…",
  exportFile: "Export file",
  cancelExport: "Cancel export",
  // the save-again button
  saveToFolder: "Save completed exports to folder",
  downloadZip: "Download completed exports (ZIP)",
  downloadOne: "Download export",
} as const;

/** "Original <inputFormat> output is unavailable here; <MP4|WEBM> was selected instead." */
export function containerReplaced(inputFormat: string, chosen: "mp4" | "webm"): string {
  return `Original ${inputFormat} output is unavailable here; ${chosen.toUpperCase()} was selected instead.`;
}

/** "<k> of <n> exports complete." */
export function exportSummary(completed: number, total: number): string {
  return `${completed} of ${total} exports complete.`;
}

/** The summary after a failed automatic save. */
export function saveFailed(summary: string, errorText: string): string {
  return summary + WORKSPACE_MSG.saveFailedPrefix + errorText + WORKSPACE_MSG.saveFailedSuffix;
}

/** "Export <n> file" / "Export <n> files". */
export function exportCountLabel(count: number): string {
  return `Export ${count} ${count === 1 ? "file" : "files"}`;
}

/** "Export joined <FORMAT> file". */
export function exportJoinedLabel(format: string): string {
  return `Export joined ${format.toUpperCase()} file`;
}

/** "Export <FORMAT> file" (the combined slideshow). */
export function exportCombinedLabel(format: string): string {
  return `Export ${format.toUpperCase()} file`;
}

/** A per-file line of the message line: "<name>: <text>". */
export function fileFailure(name: string, text: string): string {
  return `${name}: ${text}`;
}

/** "Loaded <new>/<files> files: <title>. <task> What to check: <expect>". */
export function scenarioLoaded(added: number, files: number, title: string, task: string, expect: string): string {
  return `Loaded ${added}/${files} files: ${title}. ${task} What to check: ${expect}`;
}

/** "Could not load scenario: <text form>". */
export function scenarioFailed(errorText: string): string {
  return `Could not load scenario: ${errorText}`;
}

/**
 * The text form of a failure as the workspace shows it: the error's kind, a colon, a blank and
 * its sentence ("Error: Choose a finite media file."). A shell command's rejection arrives as its
 * bare sentence and is shown as it is.
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  if (typeof error === "object" && error !== null && "message" in error) {
    const { name, message } = error as { name?: unknown; message: unknown };
    return typeof name === "string" && name ? `${name}: ${String(message)}` : String(message);
  }
  return String(error);
}

/** The sentence of a failure alone (the shell's rejections and the samples' own failures). */
export function errorSentence(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && "message" in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}
