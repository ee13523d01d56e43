// What a worker posts back for a failure: the failure's kind, a colon, a space and its sentence
// (a plain error reads "Error: " and the sentence). The page rebuilds the failure from that text,
// so its own text form is the worker's text once, not "Error: Error: …".
export function codecFailureText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return `Error: ${String(error)}`;
}

const TEXT_FORM = /^([A-Za-z]\w*): ([\s\S]*)$/;

/** The failure a worker's text stands for: its kind and sentence, or a plain error of the whole text. */
export function failureFromText(text: string): Error {
  const parts = TEXT_FORM.exec(text);
  const error = new Error(parts ? parts[2] : text);
  if (parts) error.name = parts[1]!;
  return error;
}
