// Driving the workspace page of the real window as a user would: buttons found by their text
// and Export Settings fields by their label.
import { expect } from "vitest";
import type { App } from "./harness";

export const element = (id: string) => ({
  "element-6066-11e4-a52e-4f735466cecf": id,
});

/**
 * Clicks the first enabled `selector` whose text, accessible name or title is `text`, moved to
 * the middle of the view first so the save panel docked at the bottom cannot cover it.
 */
export async function clickText(app: App, selector: string, text: string, waitMs?: number) {
  const named = `(e, text) => !e.disabled && (e.textContent.trim() === text || e.getAttribute("aria-label") === text || e.title === text)`;
  await app.waitFor(
    `return [...document.querySelectorAll(arguments[0])].some((e) => (${named})(e, arguments[1]))`,
    [selector, text],
    waitMs,
  );
  for (const id of await app.findElements(selector)) {
    if (await app.execute<boolean>(`return (${named})(arguments[0], arguments[1])`, [element(id), text])) {
      // A toast or a panel still moving into place may cover the button for a moment.
      for (let attempt = 1; ; attempt++) {
        await app.execute(`arguments[0].scrollIntoView({ block: "center" })`, [element(id)]);
        try {
          return await app.click(id);
        } catch (error) {
          if (attempt === 3 || !String(error).includes("click intercepted")) throw error;
          await new Promise((done) => setTimeout(done, 500));
        }
      }
    }
  }
  throw new Error(`no ${selector} "${text}"`);
}

/**
 * Clicks Export once the save panel has settled and waits until that click started an export.
 * The panel floats at the foot of the view or docks under the page, and it changes between the
 * two one frame after the page's height changes (an IntersectionObserver decides): a click
 * aimed in that frame lands where the button was. A finished export leaves the same message as
 * the one before it, so the message alone cannot show that this click was taken: the button,
 * enabled when clicked, turns disabled while its export runs.
 */
export async function clickExport(app: App) {
  const button = await app.findElement(".export-button");
  await app.executeAsync(
    `const [button, done] = arguments;
     let last = "";
     let frames = 0;
     const until = performance.now() + 5000;
     const look = () => {
       const box = JSON.stringify(button.getBoundingClientRect());
       frames = box === last ? frames + 1 : 0;
       last = box;
       if (frames >= 2 || performance.now() > until) done();
       else requestAnimationFrame(look);
     };
     requestAnimationFrame(look);`,
    [element(button)],
  );
  await app.execute(
    `const button = arguments[0];
     window.exportStarted = false;
     new MutationObserver((_, observer) => {
       window.exportStarted = true;
       observer.disconnect();
     }).observe(button, { attributes: true, attributeFilter: ["disabled"] });`,
    [element(button)],
  );
  await app.click(button);
  await app.waitFor(`return window.exportStarted`, [], 10_000);
}

/**
 * Exports the batch's one joined or combined output and answers the message line once it reports
 * the export and the output's progress bar is gone.
 */
export async function exportSingleOutput(app: App, timeoutMs: number): Promise<string> {
  await clickExport(app);
  await app.waitFor(
    `return /Combined export/.test(document.querySelector(".message-line")?.textContent ?? "") && !document.querySelector(".single-output progress")`,
    [],
    timeoutMs,
  );
  return app.execute<string>(`return document.querySelector(".message-line").textContent`);
}

/** Sets the Export Settings select or field whose label starts with `label`. */
export async function chooseSetting(app: App, label: string, value: string) {
  const done = await app.execute<boolean>(
    `const [label, value] = arguments;
     const field = [...document.querySelectorAll(".settings-aside label")].find((l) => l.textContent.trim().startsWith(label));
     const control = field?.querySelector("select, input");
     if (!control) return false;
     control.value = value;
     control.dispatchEvent(new Event(control.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
     return true;`,
    [label, value],
  );
  expect(done, label).toBe(true);
}

/**
 * Types into the field inside `within` named `label` (its accessible name or its label's first
 * text) as a user would: select what is there, type, leave with Tab.
 */
export async function typeInto(app: App, within: string, label: string, text: string) {
  const find = `return [...document.querySelectorAll(arguments[0] + " input, " + arguments[0] + " textarea")].find((field) =>
     field.getAttribute("aria-label") === arguments[1] || field.closest("label")?.firstChild?.textContent?.trim() === arguments[1]);`;
  await app.waitFor(`return Boolean((() => { ${find} })())`, [within, label]);
  const found = await app.execute<Record<string, string>>(
    `const field = (() => { ${find} })(); field.scrollIntoView({ block: "center" }); return field;`,
    [within, label],
  );
  await app.click(Object.values(found)[0]!);
  await app.keys(["\uE009", "a"]);
  await app.keys(text);
  await app.keys("\uE004");
}
