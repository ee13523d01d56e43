// Texts of the "Add files" dialog, exactly as shown.

export const ADD_DIALOG_TEXTS = {
  heading: "Add files",
  close: "Close add files",
  dropLine: "Drop files here",
  dropHint: "Add video, audio, or images to this batch.",
  addFiles: "Add files",
  opening: "Opening…",
  samples: "Add sample files",
  credits: "Sample credits",
  creditsPage: "/sample-credits.html",
} as const;
