// Driving the workspace page of the real window as a user would: buttons found by their text
// and Export Settings fields by their label.
import { expect } from "vitest";
import type { App } from "./harness";

export const element = (id: string) => ({
  "element-6066-11e4-a52e-4f735466cecf": id,
});

/** Clicks the first `selector` whose text or accessible name is `text`. */
export async function clickText(app: App, selector: string, text: string) {
  await app.waitFor(
    `return [...document.querySelectorAll(arguments[0])].some((e) => e.textContent.trim() === arguments[1] || e.getAttribute("aria-label") === arguments[1])`,
    [selector, text],
  );
  for (const id of await app.findElements(selector)) {
    const matches = await app.execute<boolean>(
      `return arguments[0].textContent.trim() === arguments[1] || arguments[0].getAttribute("aria-label") === arguments[1]`,
      [element(id), text],
    );
    if (matches) return app.click(id);
  }
  throw new Error(`no ${selector} "${text}"`);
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
