// Headless Chromium page prepared for engine tests: `load(path)` imports a module of the dev
// server inside the page (a bare `import()` in an evaluated function would be rewritten by the
// test runner), `fixture(name)` fetches a file of test/fixtures as a Blob.
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser.ts";

export async function openEnginePage(): Promise<Page> {
  const page = await openPage();
  await page.evaluate(`
    window.load = (path) => import(path);
    window.fixture = async (name) => {
      const response = await fetch("/test/fixtures/" + name);
      if (!response.ok) throw new Error("missing fixture " + name);
      const blob = await response.blob();
      return new File([blob], name, { type: blob.type });
    };
  `);
  return page;
}

/** What the page's helpers look like from inside `page.evaluate`. */
export interface EngineWindow {
  load(path: string): Promise<any>;
  fixture(name: string): Promise<File>;
}
