// Headless Chromium for tests that need the web engine (WebCodecs, canvas, workers).
// Pages come from the Vite dev server, so a test can `import("/src/…")` inside the page.
import { chromium, type Browser, type Page } from "playwright-core";
import { inject, afterAll } from "vitest";
import { existsSync } from "node:fs";

let browser: Browser | undefined;

function chromiumPath(): string {
  const fromEnv = process.env.CHROMIUM_PATH;
  if (fromEnv) return fromEnv;
  for (const candidate of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    if (existsSync(candidate)) return candidate;
  }
  throw new Error("Chromium not found: install Debian's chromium or set CHROMIUM_PATH");
}

export async function openPage(path = "/test/blank.html"): Promise<Page> {
  browser ??= await chromium.launch({
    executablePath: chromiumPath(),
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--autoplay-policy=no-user-gesture-required",
    ],
  });
  const page = await browser.newPage();
  page.on("pageerror", (error) => console.error("[page error]", error.message));
  await page.goto(inject("baseUrl") + path);
  return page;
}

afterAll(async () => {
  await browser?.close();
  browser = undefined;
});

/**
 * A page with a test host mounted: `mount` is a script run in the page (a string, so the test
 * runner leaves the page's own import alone). The dev server may reload the page once while it
 * optimises new dependencies; the host is mounted again after such a reload.
 */
export async function openMounted(mount: string, ready: string, width?: number): Promise<Page> {
  const page = await openPage();
  if (width !== undefined) await page.setViewportSize({ width, height: 600 });
  try {
    await page.evaluate(mount);
    await page.waitForSelector(ready, { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
  return page;
}
