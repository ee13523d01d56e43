import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";
import { footerTexts as T } from "./texts";

let page: Page;

async function openFooter(answers: Record<string, unknown[]>): Promise<Page> {
  page = await openPage();
  // A string, so the test runner leaves the page's own import alone; mount again after the
  // dev server's one reload while it optimises dependencies.
  const mount = `import("/src/workspace/footer/test-host/mount.ts").then((m) => m.mountFooter(${JSON.stringify(answers)}))`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector("footer button", { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
  return page;
}

const button = (name: string) => page.getByRole("button", { name, exact: true });
const setBusy = (busy: boolean) =>
  page.evaluate(
    (b) => (window as unknown as { __footerHost: { setBusy(b: boolean): void } }).__footerHost.setBusy(b),
    busy,
  );
const calls = () =>
  page.evaluate(
    () => (window as unknown as { __footerShell: { calls: Array<[string, unknown]> } }).__footerShell.calls,
  );
const updateDialogOpen = () =>
  page.evaluate(() => Boolean(document.getElementById("update-dialog-heading")?.closest("dialog")?.open));

afterEach(async () => {
  await page?.close();
});

describe("DesktopFooter in Chromium", () => {
  it("shows the product, the switch as the shell reports it, and the licence", async () => {
    await openFooter({ check_update: [null], crash_reporting_enabled: [false] });
    await button(T.crashReportsOff).waitFor();
    expect(await page.locator("footer").innerText()).toContain(T.product);
    expect(await button(T.crashReportsOff).getAttribute("aria-pressed")).toBe("false");
    await button(T.license).click();
    const license = page.getByRole("dialog", { name: T.licenseDialog });
    expect(await license.locator("pre").innerText()).toMatch(/^Vantrel End User License Agreement/);
    await license.getByRole("button", { name: T.close }).click();
    expect(await license.count()).toBe(0);
  });

  it("offers an update, is disabled while busy, and keeps the dialog open on Escape while installing", async () => {
    await openFooter({ check_update: ["3.1.0"], crash_reporting_enabled: [true], install_update: ["pending"] });
    const offer = button(T.updateTo("3.1.0"));
    await offer.waitFor();
    await setBusy(true);
    expect(await offer.isDisabled()).toBe(true);
    await setBusy(false);
    await offer.click();
    expect(await page.getByRole("heading", { name: T.updateHeading("3.1.0") }).isVisible()).toBe(true);
    await setBusy(true);
    expect(await button(T.install).isDisabled()).toBe(true);
    await setBusy(false);
    await button(T.install).click();
    await button(T.installing).waitFor();
    expect(await button(T.later).isDisabled()).toBe(true);
    for (let press = 0; press < 2; press += 1) await page.keyboard.press("Escape");
    await page.waitForTimeout(100);
    expect(await updateDialogOpen()).toBe(true);
    expect((await calls()).filter(([c]) => c === "install_update")).toEqual([["install_update", { version: "3.1.0" }]]);
  });

  it("a failed install closes the dialog and says so; Escape closes it otherwise", async () => {
    await openFooter({
      check_update: ["3.1.0"],
      crash_reporting_enabled: [true],
      install_update: [{ error: "Check for updates again." }],
    });
    await button(T.updateTo("3.1.0")).click();
    await page.keyboard.press("Escape");
    expect(await updateDialogOpen()).toBe(false);
    await button(T.updateTo("3.1.0")).click();
    await button(T.install).click();
    await page.getByRole("status").getByText(T.installFailed).waitFor();
    expect(await updateDialogOpen()).toBe(false);
    expect(await button(T.updateTo("3.1.0")).isVisible()).toBe(true);
  });
});
