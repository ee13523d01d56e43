// The export loop asks the preview comparison on screen to commit its playback position before
// a still frame is exported; the comparison registers itself here while it is mounted.
let current: (() => void) | null = null;

/** Registers the mounted comparison's commit; answers the function that withdraws it. */
export function registerPreviewCommit(commit: () => void): () => void {
  current = commit;
  return () => {
    if (current === commit) current = null;
  };
}

/** Commits the position of the comparison on screen, if any. */
export function commitPreviewPosition(): void {
  current?.();
}
