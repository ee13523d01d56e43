// Bundles the interface's still-image window checks into one classic script that a WebDriver
// session can run in the real window, and finds the image-codec worker the window embeds. The
// page's own imports of codec modules by address ("…?url") read the embedded file's
// address from `vantrelEmbeddedWasm`, which `loadStillChecks` fills in before the script runs.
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
    plugins: [
      {
        name: "embedded-wasm-addresses",
        // "…/webp_enc.wasm?url" and "wasm-media-encoders/wasm/mp3?url" both name a module.
        resolveId: (id: string) =>
          id.endsWith("?url") ? `\0wasm:${id.slice(id.lastIndexOf("/") + 1, -4).replace(/\.wasm$/, "")}` : null,
        load: (id: string) =>
          id.startsWith("\0wasm:") ? `export default globalThis.vantrelEmbeddedWasm[${JSON.stringify(id.slice(6))}];` : null,
      },
    ],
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
  const path = await findEmbeddedScript(app, "Image codec could not load.", /worker/);
  if (!path) return "no image-codec worker found";
  // The worker names every codec module by its embedded address, e.g. "/assets/avif_enc-Co4TcJko.wasm".
  await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     fetch(arguments[0]).then((answer) => answer.text()).then((text) => {
       globalThis.vantrelEmbeddedWasm = {};
       for (const [address, module] of text.matchAll(/\\/assets\\/(\\w+)-[\\w-]+\\.wasm/g))
         globalThis.vantrelEmbeddedWasm[module] = address;
       done();
     }, (e) => done(String(e)));`,
    [path],
  );
  await app.execute(`${script}\nreturn typeof ${name};`);
  await app.execute(`${name}.useWorker(arguments[0]);`, [path]);
  if (await app.execute(`return typeof ${name}.useJpegWorker === "function";`)) {
    const jpeg = await findEmbeddedScript(app, "The JPEG encoder got pixels", /worker/);
    if (!jpeg) throw new Error("The embedded canvas JPEG worker was not found.");
    await app.execute(`${name}.useJpegWorker(arguments[0]);`, [jpeg]);
  }
  return path;
}
