// A generative edit on the batch in headless Chromium, with the image-edit path answered by the
// test: the batch offers one image (the other file is a video), so the run counts "1 of 1" and
// shows "Stop remaining edits"; the assistant stays busy meanwhile, and the returned image is
// offered in the batch's own comparison, with the parts under the card in their order.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page, Route } from "playwright-core";
import { openPage } from "../../../test/browser";

let page: Page;
/** The answer to the upload, held back until the test lets it go (also when the upload arrives after that). */
let releaseUpload: () => void = () => {};
const uploadReleased = new Promise<void>((resolve) => (releaseUpload = resolve));

const ONE_PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

async function imageEditService(route: Route) {
  if (route.request().method() === "GET") return route.fulfill({ json: { mode: "demo" } });
  await uploadReleased;
  await route.fulfill({ status: 200, contentType: "image/png", body: ONE_PIXEL_PNG });
}

/** The classes of the assistant section's parts under its card, in page order. */
const belowCard = () =>
  page.evaluate(() => {
    const wanted = ["stop-edits", "assist-status", "generative-offer", "edited-preview-actions", "assist-message"];
    return [...document.querySelectorAll(".assist-panel > *")].flatMap((e) =>
      wanted.filter((c) => e.classList.contains(c)),
    );
  });

beforeAll(async () => {
  page = await openPage();
  await page.route("**/api/vantrel/image-edit", imageEditService);
  const mount = `import("/src/workspace/test-hosts/workspace.ts").then((module) => module.mountWorkspace())`;
  try {
    await page.evaluate(mount);
    await page.waitForSelector(".welcome", { timeout: 15_000 });
  } catch {
    await page.reload();
    await page.evaluate(mount);
  }
  await page.getByRole("button", { name: "Choose files" }).click();
  await page.waitForSelector(".queue-row >> nth=1", { timeout: 30_000 });
});

afterAll(async () => {
  await page?.close();
});

describe("a generative edit on a batch of one image", () => {
  it("numbers the image, keeps the assistant busy and offers the result in the comparison", async () => {
    const box = page.locator(".assist-panel textarea");
    await box.click();
    await page.keyboard.type("replace the sky with a sunset");
    await page.keyboard.press("Enter");
    const offer = page.getByRole("region", { name: "Premium conversion" });
    await offer.getByText("Free demo. Rails returns grayscale previews locally.").waitFor();
    expect(await offer.innerText()).toContain("Poster.png");
    expect(await belowCard()).toEqual(["assist-status", "generative-offer", "assist-message"]);

    await offer.getByRole("button", { name: "Run free demo" }).click();
    await page.locator(".assist-status", { hasText: "Editing image 1 of 1…" }).waitFor();
    expect(await box.isDisabled()).toBe(true);
    expect(await page.getByRole("button", { name: "Stop remaining edits" }).isEnabled()).toBe(true);
    expect(await belowCard()).toEqual(["stop-edits", "assist-status", "assist-message"]);

    releaseUpload();
    await page.locator(".assist-message", { hasText: "Grayscale demo · 1 of 1 ready" }).waitFor();
    expect(await page.locator(".assist-announcement").innerText()).toBe("Edited preview ready to review");
    expect(await page.getByRole("button", { name: "Stop remaining edits" }).count()).toBe(0);
    const comparison = page.getByRole("region", { name: "AI image comparison" });
    expect(await comparison.locator("h2").innerText()).toBe("Poster.png");
    await comparison.getByRole("img", { name: "Edited image preview" }).waitFor();
    expect(await belowCard()).toEqual(["assist-status", "edited-preview-actions", "assist-message"]);
    expect(await page.getByRole("button", { name: "Keep 1 version" }).isEnabled()).toBe(true);
  });
});
