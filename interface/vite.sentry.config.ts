// The error-report service's browser script, one self-contained file that the shell embeds
// and injects into its pages while reporting is on (see src/shell/error-reports.ts). It is
// built before the interface, whose licence notices take in the packages listed beside it.
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";
import { packageOf } from "./src/app/interface-licenses.ts";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

function packageList(): Plugin {
  return {
    name: "vantrel-browser-script-packages",
    apply: "build",
    generateBundle() {
      const names = new Set<string>();
      for (const id of this.getModuleIds()) {
        const name = packageOf(id);
        if (name) names.add(name);
      }
      this.emitFile({ type: "asset", fileName: "packages.json", source: JSON.stringify([...names].sort()) });
    },
  };
}

export default defineConfig({
  publicDir: false,
  plugins: [packageList()],
  build: {
    outDir: here("./dist-browser-script"),
    emptyOutDir: true,
    lib: {
      entry: here("./src/shell/error-reports.ts"),
      formats: ["iife"],
      name: "VantrelErrorReports",
      fileName: () => "error-reports.js",
    },
  },
});
