// Texts of the selection: the "Your files" dialog and the deletion toast, exactly as shown.

export const SELECTION_MESSAGES = {
  deleted: (name: string) => `Deleted ${name}.`,
  undo: "Undo",
  undoTitle: "Undo deletion (Ctrl/⌘+Z)",
  dismissLabel: "Dismiss deletion notification",
  dismissTitle: "Dismiss",
  filesHeading: "Your files",
  filesLine: "Select one for a quick edit, or several for the batch workbench.",
  closeFiles: "Close files",
  image: "Image",
  addGeneratedSample: "Add generated sample",
  addSampleImages: "Add sample images",
  addFiles: "Add files",
  done: (count: number) => `Done · ${count} selected`,
} as const;
