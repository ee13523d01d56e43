// What a worker posts back for a failure: the failure's kind, a colon, a space and its sentence
// (a plain error reads "Error: " and the sentence).
export function codecFailureText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return `Error: ${String(error)}`;
}
