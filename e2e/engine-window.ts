// The real window pointed at the interface's development server, so that engine modules can be
// imported inside WebKitGTK by their source paths (as the headless-Chromium tests do). The web
// process extension, the engine and the codecs are the window's own.
import { createServer, type ViteDevServer } from "vite";
import { resolve } from "node:path";
import { repoRoot, startApp, type App } from "./harness";

export interface EngineWindow {
  app: App;
  baseUrl: string;
  /**
   * Runs an async function body in the page; `load(path)` imports a module, `fixture(url)` fetches
   * a file, `base64(blob)` reads a blob as base64 text (to bring an output back).
   */
  run<T>(body: string, args?: unknown[], timeoutMs?: number): Promise<T>;
  close(): Promise<void>;
}

export async function openEngineWindow(options: { fixtures?: string } = {}): Promise<EngineWindow> {
  const root = resolve(repoRoot, "interface");
  const server: ViteDevServer = await createServer({
    configFile: resolve(root, "vite.config.ts"),
    root,
    server: {
      port: 0,
      host: "127.0.0.1",
      strictPort: false,
      hmr: false,
      fs: { allow: [root, ...(options.fixtures ? [options.fixtures] : [])] },
    },
    logLevel: "error",
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === "string") throw new Error("development server has no port");
  const baseUrl = `http://127.0.0.1:${address.port}`;
  let app: App | undefined;
  try {
    app = await startApp();
    await app.execute(`location.href = arguments[0];`, [`${baseUrl}/test/blank.html`]);
    await app.waitFor(`return location.href.startsWith(arguments[0]) && document.readyState === "complete"`, [baseUrl]);
  } catch (error) {
    await app?.stop();
    await server.close();
    throw error;
  }
  const started = app;
  let jobs = 0;
  const window: EngineWindow = {
    app: started,
    baseUrl,
    async run<T>(body: string, args: unknown[] = [], timeoutMs = 170_000): Promise<T> {
      // The work runs in the page on its own; short polls read its outcome (script calls of
      // the driver time out after 30 s).
      const key = `job${++jobs}`;
      await started.execute(
        `const args = arguments[0];
         const load = (path) => import(path);
         const fixture = async (url) => {
           const response = await fetch(url);
           if (!response.ok) throw new Error("cannot fetch " + url);
           const blob = await response.blob();
           return new File([blob], url.split("/").pop(), { type: blob.type });
         };
         const base64 = (blob) => new Promise((resolve, reject) => {
           const reader = new FileReader();
           reader.onload = () => resolve(String(reader.result).split(",")[1]);
           reader.onerror = () => reject(reader.error);
           reader.readAsDataURL(blob);
         });
         window.__engineJobs = window.__engineJobs || {};
         const jobs = window.__engineJobs;
         (async () => { ${body} })().then(
           (value) => { jobs[arguments[1]] = { ok: true, value }; },
           // "failure", not "error": WebDriver reads an "error" key in a script's answer as its own.
           (error) => { jobs[arguments[1]] = { ok: false, failure: String(error && error.name) + ": " + String(error && error.message) }; },
         );`,
        [args, key],
      );
      const answer = await started.waitFor<{ ok: boolean; value?: T; failure?: string }>(
        `return window.__engineJobs && window.__engineJobs[arguments[0]];`,
        [key],
        timeoutMs,
      );
      if (!answer.ok) throw new Error(answer.failure);
      return answer.value as T;
    },
    async close() {
      await started.stop();
      await server.close();
    },
  };
  // The development page does not run the interface's entry: put its start-up remedies in place.
  await window.run(`await load("/src/engine/webkit-fixes/install.ts");`);
  return window;
}
