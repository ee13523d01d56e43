// What the benchmarks measure with: the middle of several runs, and a native peer's run time.
import { execFileSync } from "node:child_process";

export const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** Milliseconds that one run of a native tool takes, its output discarded. */
export function timed(command: string, args: string[]): number {
  const started = performance.now();
  execFileSync(command, args, { stdio: "ignore" });
  return performance.now() - started;
}
