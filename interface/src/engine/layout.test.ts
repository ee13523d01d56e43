// The direction of imports: nothing under engine/ reaches into workspace/, model/ stands on its
// own, and the road folders of the engine meet only through each other's index.ts. The media
// toolkit comes only through media-toolkit.ts, and only once the first screen is up.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const SRC = resolve(dirname(fileURLToPath(import.meta.url)), "..");

/** Every module named by a static import or export, a side-effect import, or a dynamic import(). */
export function importSpecifiers(text: string): string[] {
  const found: string[] = [];
  const forms = [
    /\b(?:import|export)\s[^"'`;]*?\sfrom\s*["']([^"']+)["']/g,
    /\bimport\s*["']([^"']+)["']/g,
    /\bimport\s*\(\s*["']([^"']+)["']\s*\)/g,
  ];
  for (const form of forms) for (const match of text.matchAll(form)) found.push(match[1]!);
  return found;
}

/** The imports that bring code: every form but type-only imports, which the build leaves out. */
function codeImportSpecifiers(text: string): string[] {
  return importSpecifiers(text.replace(/\b(?:import|export)\s+type\s[^;]*?\sfrom\s*["'][^"']+["']/g, ""));
}

/** The modules that must be loaded before a module runs: its static code imports and re-exports. */
function staticImportSpecifiers(text: string): string[] {
  return codeImportSpecifiers(text.replace(/\bimport\s*\(\s*["'][^"']+["']\s*\)/g, ""));
}

function sourcesUnder(folder: string): string[] {
  return readdirSync(join(SRC, folder), { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && /\.(ts|svelte)$/.test(entry.name))
    .map((entry) => join(entry.parentPath, entry.name));
}

/** Each relative import of the folder's files, as paths below src/. */
function importsOf(folder: string): { file: string; target: string }[] {
  return sourcesUnder(folder).flatMap((file) =>
    importSpecifiers(readFileSync(file, "utf8"))
      .filter((specifier) => specifier.startsWith("."))
      .map((specifier) => ({
        file: relative(SRC, file).split(sep).join("/"),
        target: relative(SRC, resolve(dirname(file), specifier))
          .split(sep)
          .join("/"),
      })),
  );
}

describe("import scanner", () => {
  it("finds every form of import", () => {
    const text = [
      'import type { A } from "../a";',
      "import {\n  b,\n  c,\n} from './b';",
      'export { d } from "./d";',
      'import "./side-effect";',
      'const e = await import("../../e");',
      'const f = "not an import from ./f";',
    ].join("\n");
    expect(importSpecifiers(text).sort()).toEqual(["../../e", "../a", "./b", "./d", "./side-effect"]);
  });
});

describe("static import scanner", () => {
  it("leaves out type-only and dynamic imports, which load nothing before the module runs", () => {
    const text = [
      'import type { A } from "../a";',
      'export type { B } from "./b";',
      'import { type C, d } from "./c";',
      'export { e } from "./e";',
      'import "./side-effect";',
      'const f = await import("../../f");',
    ].join("\n");
    expect(staticImportSpecifiers(text).sort()).toEqual(["./c", "./e", "./side-effect"]);
  });
});

/** A relative import as the file it names (the bundler's resolution: extension or folder index). */
function resolveImport(from: string, specifier: string): string {
  const base = resolve(dirname(from), specifier.replace(/\?.*$/, ""));
  const found = [base, `${base}.ts`, `${base}.svelte.ts`, join(base, "index.ts")].find(
    (path) => existsSync(path) && statSync(path).isFile(),
  );
  if (!found) throw new Error(`${relative(SRC, from)} imports ${specifier}, which names no file`);
  return found;
}

/** Every module and package that loads before `entry` runs, each with the module that imports it first. */
function staticGraph(entry: string): Map<string, string> {
  const importer = new Map<string, string>([[entry, ""]]);
  const queue = [entry];
  for (const file of queue) {
    if (!/\.(ts|svelte)$/.test(file)) continue;
    for (const specifier of staticImportSpecifiers(readFileSync(file, "utf8"))) {
      const target = specifier.startsWith(".") ? resolveImport(file, specifier) : specifier;
      if (importer.has(target)) continue;
      importer.set(target, file);
      if (specifier.startsWith(".")) queue.push(target);
    }
  }
  return importer;
}

describe("the media toolkit", () => {
  it("is imported only through media-toolkit.ts, and by the decoder that module registers", () => {
    const allowed = ["engine/media-toolkit.ts", "engine/webkit-fixes/vorbis-decoder.ts"];
    const offending = ["engine", "workspace", "app", "shell", "ui", "native-media", "workers"]
      .flatMap(sourcesUnder)
      .filter((file) => !/\.test\.ts$/.test(file))
      .map((file) => relative(SRC, file).split(sep).join("/"))
      .filter((file) => !allowed.includes(file))
      .filter((file) => codeImportSpecifiers(readFileSync(join(SRC, file), "utf8")).includes("mediabunny"));
    expect(offending).toEqual([]);
  });

  it("is not among the modules that load before the first screen", () => {
    const graph = staticGraph(join(SRC, "app/main.ts"));
    const chain = (module: string) => {
      const names: string[] = [];
      for (let at = module; at; at = graph.get(at)!) names.unshift(at.startsWith(SRC) ? relative(SRC, at) : at);
      return names.join(" → ");
    };
    const toolkit = [join(SRC, "engine/media-toolkit.ts"), "mediabunny"].filter((module) => graph.has(module));
    expect(toolkit.map(chain)).toEqual([]);
  });
});

describe("direction of imports", () => {
  it("no module under engine/ imports from workspace/", () => {
    const offending = importsOf("engine").filter(
      ({ target }) => target === "workspace" || target.startsWith("workspace/"),
    );
    expect(offending).toEqual([]);
  });

  it("model/ imports nothing from the other folders", () => {
    const offending = importsOf("model").filter(({ target }) => !target.startsWith("model/"));
    expect(offending).toEqual([]);
  });

  it("the engine's road folders reach each other only through index.ts", () => {
    const folderOf = (path: string) => path.match(/^engine\/([^/]+)\//)?.[1];
    const offending = importsOf("engine").filter(({ file, target }) => {
      const from = folderOf(file);
      const to = folderOf(target);
      if (to === undefined || to === from || file.includes("/testing/") || target.startsWith("engine/testing/"))
        return false;
      return !/^engine\/[^/]+(\/index(\.ts)?)?$/.test(target);
    });
    expect(offending).toEqual([]);
  });
});
