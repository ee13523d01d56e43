// Bundles the interface's still-image window checks into one classic script that a WebDriver
// session can run in the real window, and finds the image-codec worker the window embeds.
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import { findEmbeddedScript } from "./embedded-files";
import { repoRoot, type App } from "./harness";

const interfaceDir = `${repoRoot}/interface`;

/** `input`: the checks module, relative to interface/ (the still pipeline's by default). */
export async function stillChecksScript(input = "src/engine/still/testing/window-checks.ts"): Promise<string> {
  const require = createRequire(`${interfaceDir}/package.json`);
  const { rolldown } = await import(pathToFileURL(require.resolve("rolldown")).href);
  const bundle = await rolldown({
    input: `${interfaceDir}/${input}`,
    platform: "browser",
    cwd: interfaceDir,
    logLevel: "silent",
    transform: { define: { "import.meta": "{}" } },
  });
  const { output } = await bundle.generate({ format: "iife" });
  await bundle.close();
  return output[0].code as string;
}

/**
 * Loads the checks into the window and points them at the embedded image-codec worker, and at
 * the canvas JPEG worker when the checks take one: the worker files are found by following the
 * script files from the start page. Answers the image-codec worker's path.
 */
export async function loadStillChecks(app: App, script: string, name = "vantrelStillChecks"): Promise<string> {
  await app.execute(`${script}\nreturn typeof ${name};`);
  const path = await findEmbeddedScript(app, "Image codec could not load.", /worker/);
  if (!path) return "no image-codec worker found";
  await app.execute(`${name}.useWorker(arguments[0]);`, [path]);
  if (await app.execute(`return typeof ${name}.useJpegWorker === "function";`)) {
    const jpeg = await findEmbeddedScript(app, "The JPEG encoder got pixels", /worker/);
    if (!jpeg) throw new Error("The embedded canvas JPEG worker was not found.");
    await app.execute(`${name}.useJpegWorker(arguments[0]);`, [jpeg]);
  }
  return path;
}
