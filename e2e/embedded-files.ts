// Finds a script among the window's embedded interface files by a text it holds, following the
// script files from the start page (the build names them by their content hash).
import type { App } from "./harness";

export async function findEmbeddedScript(app: App, marker: string, pathPattern: RegExp): Promise<string | null> {
  const answer = await app.executeAsync<{
    path?: string | null;
    failed?: string;
  }>(
    `const done = arguments[arguments.length - 1];
     const [marker, pattern] = [arguments[0], new RegExp(arguments[1])];
     (async () => {
       const main = document.querySelector('script[type="module"]').getAttribute("src");
       const seen = new Set([main]);
       const queue = [main];
       while (queue.length) {
         const path = queue.shift();
         const text = await (await fetch(path)).text();
         if (text.includes(marker) && pattern.test(path)) return path;
         for (const match of text.matchAll(/(?:\\.\\/|\\/assets\\/|assets\\/)([\\w.-]+\\.js)/g)) {
           const next = "/assets/" + match[1];
           if (!seen.has(next)) { seen.add(next); queue.push(next); }
         }
       }
       return null;
     })().then((path) => done({ path }), (e) => done({ failed: String(e) }));`,
    [marker, pathPattern.source],
  );
  if (answer.failed) throw new Error(answer.failed);
  return answer.path ?? null;
}
