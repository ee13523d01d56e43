// The typed request that turns a video or animated GIF into a captioned GIF meme, and the checks
// every caption line passes.

const MAX_CAPTIONS = 4;
const MAX_CAPTION_LENGTH = 180;
// Line breaks and the other control characters; a tab is allowed.
const CONTROL = /[\u0000-\u0008\u000a-\u001f]/;

// Each gap between words is white space of any length, except the single space after
// "can", "could" or "would". Every gap is followed by a fixed word, so no two open-ended runs
// meet and the match stays linear.
const MEME_PHRASE = new RegExp(
  [
    "^(?:(?:can|could|would) you\\s+)?",
    "(?:please\\s+)?",
    "(?:make|turn|convert)\\s+",
    "(?:this(?:\\s+(?:video|clip|file|gif))?|it|the\\s+(?:video|clip|file|gif))\\s+",
    "(?:(?:as|to|into)\\s+)?",
    "(?:an?\\s+)?",
    "(?:animated\\s+)?",
    "gif\\s+",
    "(?:meme\\s+)?",
    "with\\s+",
    "(?:the\\s+)?",
    "(?:text|captions?)",
    "(?:\\s+that(?:['\u2019]s)?\\s+says?)?",
    "\\s*:\\s*([\\s\\S]+)$",
  ].join(""),
  "i",
);

const ALL_CAPS = "(all caps)";
const QUOTED = /^"([\s\S]*)"$|^\u201c([\s\S]*)\u201d$/;

/** The trimmed lines, or nothing when the list is not 1 to 4 valid caption lines. */
export function checkMemeCaptions(lines: readonly unknown[]): string[] | undefined {
  if (!Array.isArray(lines) || lines.length < 1 || lines.length > MAX_CAPTIONS) return undefined;
  const trimmed: string[] = [];
  for (const line of lines) {
    if (typeof line !== "string") return undefined;
    const text = line.trim();
    if (text === "" || text.length > MAX_CAPTION_LENGTH || CONTROL.test(text)) return undefined;
    trimmed.push(text);
  }
  return trimmed;
}

function captionLine(raw: string): string {
  let line = raw.trim();
  const allCaps = line.slice(-ALL_CAPS.length).toLowerCase() === ALL_CAPS;
  if (allCaps) line = line.slice(0, -ALL_CAPS.length).trim();
  const quoted = line.length >= 2 ? QUOTED.exec(line) : null;
  if (quoted) line = quoted[1] ?? quoted[2];
  return allCaps ? line.toUpperCase() : line;
}

/** The caption lines of a meme request, or nothing when the text is none or its captions fail. */
export function parseMemeRequest(text: string): string[] | undefined {
  const match = MEME_PHRASE.exec(text.trim());
  if (!match) return undefined;
  const lines = match[1]
    .split(/\r?\n/)
    .map(captionLine)
    .filter((line) => line !== "");
  return checkMemeCaptions(lines);
}
