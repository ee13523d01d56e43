// Test helper: records what an effect reads from reactive state each time it changes.
import { flushSync } from "svelte";

export function watch<T>(read: () => T): { seen: T[]; flush(): void; stop(): void } {
  const seen: T[] = [];
  const stop = $effect.root(() => {
    $effect(() => {
      seen.push(read());
    });
  });
  flushSync();
  return { seen, flush: () => flushSync(), stop };
}
