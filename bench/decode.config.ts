// Runs the decoding benchmark in the real window:
//   cd interface && xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
//     npx vitest run --config ../bench/decode.config.ts
// (VANTREL_BINARY picks the executable, else build/src/vantrel; VANTREL_BENCH_RUNS the runs.)
import { resolve } from "node:path";

// A plain object: this folder has no node_modules of its own to resolve "vitest/config" from.
export default {
  root: resolve(__dirname, "../interface"),
  test: {
    include: ["../bench/decode.bench.ts"],
    environment: "node",
    testTimeout: 900_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
};
