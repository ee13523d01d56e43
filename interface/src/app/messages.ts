// Texts of the interface entry and the shell bridge.
export const entryMessages = {
  noShell: "The desktop shell is not available.",
} as const;
