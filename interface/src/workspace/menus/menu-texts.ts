// Texts of the workspace's menus, exactly as shown.

export const MENU_TEXTS = {
  menuName: "Vantrel actions",
  editFile: "Edit file",
  downloadOriginal: "Download original",
  convertAndExport: "Convert & export",
  disableFile: "Disable file",
  enableFile: "Enable file",
  deleteFromQueue: "Delete from queue",
  editIndividually: "Edit individually",
  exportThisFile: "Export this file",
  revealOriginal: "Reveal original",
  removeFromQueue: "Remove from queue",
  exportCombined: "Export combined file",
  exportSelection: "Export selection",
  saveCompleted: "Save completed exports…",
  addFiles: "Add files…",
  manageSelection: "Manage selection…",
  downloadStarted: (name: string) => `Download started: ${name}`,
} as const;
