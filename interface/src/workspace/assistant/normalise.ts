// The form of a typed request the rules read: trimmed, lower case, without a polite opening
// and without one closing punctuation mark.

const POLITE = /^(?:can|could|would) you\s+/;
const PLEASE = /^please\s+/;

function withoutOpening(text: string): string {
  return text.trim().toLowerCase().replace(POLITE, "").replace(PLEASE, "");
}

function withoutLast(text: string, marks: string): string {
  return text !== "" && marks.includes(text[text.length - 1]) ? text.slice(0, -1) : text;
}

/** The request as the local rules read it; one trailing "?" goes. */
export function normaliseRequest(text: string): string {
  return withoutLast(withoutOpening(text), "?");
}

/** The request as the GIF framing commands read it; one trailing ".", "!" or "?" goes. */
export function normaliseGifCommand(text: string): string {
  return withoutLast(withoutOpening(text), ".!?");
}
