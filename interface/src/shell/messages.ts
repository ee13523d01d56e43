// Texts of the shell bridge.
export const SHELL_MESSAGES = {
  noShell: "The desktop shell is not available.",
} as const;
