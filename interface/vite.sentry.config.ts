// The error-report service's browser script, one self-contained file that the shell embeds
// and injects into its pages while reporting is on (see src/shell/error-reports.ts).
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

export default defineConfig({
  publicDir: false,
  build: {
    outDir: fileURLToPath(new URL("./dist-browser-script", import.meta.url)),
    emptyOutDir: true,
    lib: {
      entry: fileURLToPath(new URL("./src/shell/error-reports.ts", import.meta.url)),
      formats: ["iife"],
      name: "VantrelErrorReports",
      fileName: () => "error-reports.js",
    },
  },
});
