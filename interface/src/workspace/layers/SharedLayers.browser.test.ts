// The batch's shared layers in the workspace (headless Chromium): the panel of the batch editor,
// and each selected export taking the shared layer over its own whole selection.
import { afterAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;

afterAll(async () => {
  await page?.close();
});

describe("shared layers of the batch", () => {
  it("are added in the batch editor and reach each export on its own timeline", async () => {
    page = await openPage();
    await page.evaluate(`import("/src/workspace/test-hosts/workspace.ts").then((m) => m.mountWorkspace())`);
    await page.getByRole("button", { name: "Choose files" }).click();
    await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 2, null, { timeout: 60_000 });

    const panel = page.locator(".layers-panel");
    expect(await panel.locator(".scope").innerText()).toBe("Applied to each selected export");
    await panel.getByRole("button", { name: "Add text layer" }).click();
    await panel.getByRole("group", { name: "Settings for Your text" }).waitFor();

    await page.getByRole("button", { name: "Export 2 files" }).click();
    await page.waitForFunction(
      () => /exports? complete/.test(document.querySelector(".message-line")?.textContent ?? ""),
      null,
      { timeout: 90_000 },
    );
    const jobs = await page.evaluate(
      () =>
        (window as unknown as { __shellLog: { jobs: Array<{ name: string; range: number[]; layers: unknown[] }> } })
          .__shellLog.jobs,
    );
    const [clip, poster] = jobs;
    expect(clip).toMatchObject({ name: "Harbour walk.webm", layers: [["text", ...clip!.range]] });
    expect(clip!.range[1]).toBeGreaterThan(0);
    expect(poster).toMatchObject({ name: "Poster.png", layers: [["text", 0, 1]] });
  });
});
