import { existsSync, readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { renderSampleCredits, type ProvenanceRecord } from "./src/app/sample-credits.ts";
import { packageOf, renderInterfaceLicenses, type BundledPackage } from "./src/app/interface-licenses.ts";

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// "/sample-credits.html", written from the samples' provenance list at build time.
function sampleCreditsPage(): Plugin {
  const provenance = here("./public/fixtures/provenance.json");
  return {
    name: "vantrel-sample-credits",
    apply: "build",
    generateBundle() {
      const records: ProvenanceRecord[] = existsSync(provenance) ? JSON.parse(readFileSync(provenance, "utf8")) : [];
      this.emitFile({ type: "asset", fileName: "sample-credits.html", source: renderSampleCredits(records) });
    },
  };
}

// "/interface-licenses.txt": every npm package with a module in the main bundle, its parts, its
// workers (the worker bundles are built first and add to the same set) or the shell's
// error-report browser script.
function interfaceLicenses(): { main: Plugin; worker: Plugin } {
  const packages = new Set<string>();
  const collect = (ids: Iterable<string>) => {
    for (const id of ids) {
      const name = packageOf(id);
      if (name) packages.add(name);
    }
  };
  const noticeOf = (name: string): BundledPackage => {
    const dir = here(`./node_modules/${name}`);
    const meta = JSON.parse(readFileSync(`${dir}/package.json`, "utf8"));
    const file = readdirSync(dir).find((f) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(f));
    const text = file ? readFileSync(`${dir}/${file}`, "utf8") : `Licensed under ${meta.license ?? "its own terms"}.`;
    return { name, version: meta.version ?? "", license: meta.license ?? "see text", text };
  };
  return {
    worker: {
      name: "vantrel-interface-licenses-worker",
      apply: "build",
      generateBundle() {
        collect(this.getModuleIds());
      },
    },
    main: {
      name: "vantrel-interface-licenses",
      apply: "build",
      generateBundle() {
        collect(this.getModuleIds());
        // The shell's error-report browser script, built just before (vite.sentry.config.ts).
        const scriptPackages = here("./dist-browser-script/packages.json");
        if (existsSync(scriptPackages))
          collect(JSON.parse(readFileSync(scriptPackages, "utf8")).map((n: string) => `/node_modules/${n}/`));
        const codecTexts = readdirSync(here("./public/codec-licenses"));
        const source = renderInterfaceLicenses([...packages].map(noticeOf), codecTexts);
        this.emitFile({ type: "asset", fileName: "interface-licenses.txt", source });
      },
    },
  };
}

const licenses = interfaceLicenses();

export default defineConfig({
  plugins: [svelte(), sampleCreditsPage(), licenses.main],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  worker: { format: "es", plugins: () => [licenses.worker] },
  server: { host: "127.0.0.1" },
  // The development server (the browser and real-window tests run on it) bundles every
  // dependency at start. One first met later, behind a dynamic import, would make it bundle
  // them all again and fail the module imports the page had already made.
  optimizeDeps: {
    entries: ["index.html", "src/**/*.ts", "src/**/*.svelte"],
    include: [
      "fflate",
      "mediabunny",
      "omggif",
      "@jsquash/avif/codec/dec/avif_dec.js",
      "@jsquash/avif/codec/enc/avif_enc.js",
      "@jsquash/webp/codec/dec/webp_dec.js",
      "@jsquash/webp/codec/enc/webp_enc.js",
      "@jsquash/webp/codec/enc/webp_enc_simd.js",
    ],
  },
});
