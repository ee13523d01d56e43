// Runs the file-bridge benchmark in the real window:
//   cd interface && xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
//     npx vitest run --config ../bench/file-bridge.config.ts
// (VANTREL_BINARY picks the executable, else build/src/vantrel.)
import { resolve } from "node:path";
import { defineConfig } from "vitest/config";

export default defineConfig({
  root: resolve(__dirname, ".."),
  test: {
    include: ["bench/file-bridge.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
