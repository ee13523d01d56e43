// What the assistant's runs hand back to the panel besides their results.

/** An image that needs the user's attention, shown as "NAME · MESSAGE". */
export interface Problem {
  name: string;
  message: string;
}

/** The panel's hooks into a run: the log ("On device"), the status line and the progress of one image. */
export interface RunHooks {
  /** The panel works on the batch (status lines and messages count the images). */
  batch: boolean;
  signal: AbortSignal;
  log(detail: string): void;
  setStatus(text: string): void;
  /** The fraction done of the image being worked on. */
  onProgress?(fraction: number): void;
}

/** "Checking image k of n…" on a batch, else "Working…". */
export function runStatus(batch: boolean, k: number, n: number): string {
  return batch ? `Checking image ${k} of ${n}…` : "Working…";
}

/** The user's locale digit grouping of a byte count (250,000 in English). */
export function groupedBytes(bytes: number): string {
  return bytes.toLocaleString();
}
