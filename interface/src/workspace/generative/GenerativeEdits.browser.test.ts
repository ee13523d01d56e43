// The confirmation box as the desktop build shows it: the page's own origin has no image-edit
// service and answers the path with its start page (the dev server does the same), so the
// access check ends at the JSON reading error.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;

beforeAll(async () => {
  page = await openPage();
  await page.evaluate(
    `import("/src/workspace/test-hosts/generative-edits.svelte.ts").then((m) => m.mountGenerativeEdits())`,
  );
});

afterAll(async () => {
  await page?.close();
});

const box = () => page.getByRole("region", { name: "Premium conversion" });

describe("the generative edit box without an image-edit service", () => {
  it("shows the reason, the file names and the JSON error, keeps the confirm button disabled, and Cancel removes it", async () => {
    await page.evaluate(`window.__generative.offer(["City landscape.jpg", "City portrait.jpg"])`);
    const alert = box().getByRole("alert");
    await alert.waitFor();
    const text = await alert.innerText();
    const parseError = await page.evaluate(
      `(() => { try { JSON.parse("<!doctype html>"); } catch (e) { return e.message; } })()`,
    );
    expect(text.split(" ").slice(0, 2)).toEqual(String(parseError).split(" ").slice(0, 2));
    expect(await box().locator("strong").innerText()).toBe("Premium conversion");
    expect(await box().innerText()).toContain("This edit needs a cloud image model.");
    expect(await box().innerText()).toContain("City landscape.jpg, City portrait.jpg");
    const confirm = box().getByRole("button", { name: "Confirm 2 premium edits" });
    expect(await confirm.isDisabled()).toBe(true);
    const log = (await page.evaluate(`window.__generative.log`)) as string[];
    expect(log[0]).toBe(
      "On device · Checking generative edit access. Sent only a status request, without the prompt or media.",
    );
    expect(log[1]).toBe(`On device · ${text}`);

    await box().getByRole("button", { name: "Cancel" }).click();
    await box().waitFor({ state: "detached" });
    expect(await page.evaluate(`window.__generative.outcomes`)).toEqual([{}]);
  });

  it("shows the selection note once the panel's scope changed", async () => {
    await page.evaluate(`window.__generative.offer(["City landscape.jpg"])`);
    await box().getByRole("alert").waitFor();
    await page.evaluate(`window.__generative.changeScope("b")`);
    await box().getByText("Selection changed. Run the request again to review the current selection.").waitFor();
    expect(await box().getByRole("button", { name: "Confirm premium edit" }).isDisabled()).toBe(true);
  });
});
