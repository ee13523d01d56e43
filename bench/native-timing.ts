// Timing shared by the benchmarks that measure a native peer beside the window: how many runs,
// their median, and one whole process of a command-line tool.
import { execFileSync } from "node:child_process";

export const RUNS = Number(process.env.VANTREL_BENCH_RUNS ?? 3);

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

/** Milliseconds one run of the command takes, start to exit. */
export function timed(command: string, args: string[]): number {
  const started = performance.now();
  execFileSync(command, args, { stdio: "ignore" });
  return performance.now() - started;
}
