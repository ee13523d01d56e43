// The direction of imports: nothing under engine/ reaches into workspace/, model/ stands on its
// own, and the road folders of the engine meet only through each other's index.ts.
import { readdirSync, readFileSync } from "node:fs";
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
