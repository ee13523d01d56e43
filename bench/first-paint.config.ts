// Process start to first paint of the start page, in the real window:
//   cd interface && xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
//     npx vitest run --config ../bench/first-paint.config.ts
// (VANTREL_BINARY picks the executable, else build/src/vantrel.)
import { resolve } from "node:path";

// Plain object: bench/ has no node_modules of its own to resolve "vitest/config" from.
export default {
  root: resolve(__dirname, ".."),
  test: {
    include: ["bench/first-paint.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
};
