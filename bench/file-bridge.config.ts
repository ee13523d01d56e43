// Runs the file-bridge benchmark in the real window:
//   cd interface && xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
//     npx vitest run --config ../bench/file-bridge.config.ts
// (VANTREL_BINARY picks the executable, else build/src/vantrel.)
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// A plain object: this folder has no node_modules of its own to resolve "vitest/config" from.
export default {
  root: resolve(dirname(fileURLToPath(import.meta.url)), ".."),
  test: {
    include: ["bench/file-bridge.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
};
