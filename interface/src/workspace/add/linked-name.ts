// The name of a linked file: from the Content-Disposition header, else the address's last
// segment, cleaned of control and direction characters and of path separators.

/** Longest name kept, in characters (code points). */
export const linkedNameMaxLength = 200;

/** Percent-decoded text, or the text unchanged when an escape is malformed. */
function decodeOrKeep(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// Parameters are matched by name in any case; `filename*` is tried before `filename`.
const EXTENDED = /(?:^|;)\s*filename\*\s*=\s*UTF-8'[^']*'([^;]*)/i;
const PLAIN = /(?:^|;)\s*filename\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^;]*))/i;

function dispositionName(disposition: string): string {
  const extended = EXTENDED.exec(disposition);
  if (extended) return decodeOrKeep(extended[1]!.trim());
  const plain = PLAIN.exec(disposition);
  if (!plain) return "";
  return plain[1] !== undefined ? plain[1].replace(/\\(.)/g, "$1") : plain[2]!.trim();
}

function addressName(address: string): string {
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    path = address.split(/[?#]/, 1)[0]!;
  }
  return decodeOrKeep(path.slice(path.lastIndexOf("/") + 1));
}

// Control characters, and every character that changes the direction of text: the embeddings,
// overrides and isolates, the marks (LRM, RLM, ALM). A separator or white space right before a
// run goes with it.
const HIDDEN_RUN = /[/\\\s]*[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]+/g;

/** The name of a linked file, at most 200 characters; possibly empty. */
export function linkedFileName(disposition: string | null | undefined, address: string): string {
  const declared = dispositionName(disposition ?? "");
  let name = declared.slice(Math.max(declared.lastIndexOf("/"), declared.lastIndexOf("\\")) + 1);
  if (name === "") name = addressName(address);
  const cleaned = name.replace(HIDDEN_RUN, "").replace(/[/\\]/g, "-").trim();
  // Cut by code points, so that a pair of surrogates is never split.
  return Array.from(cleaned).slice(0, linkedNameMaxLength).join("");
}
