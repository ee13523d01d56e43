// What the benchmarks measure with: the middle of several runs, and a native peer's run time.
import { execFileSync } from "node:child_process";
import { loadavg } from "node:os";

export const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** Milliseconds that one run of a native tool takes, its output discarded. */
export function timed(command: string, args: string[]): number {
  const started = performance.now();
  execFileSync(command, args, { stdio: "ignore" });
  return performance.now() - started;
}

/**
 * The machine's load averages over 1, 5 and 15 minutes, printed beside every figure: the native
 * peers use every core, so a loaded machine makes the window's ratios look better than they are.
 */
export function machineLoad(): string {
  return `load average ${loadavg()
    .map((value) => value.toFixed(2))
    .join(", ")}`;
}
