/**
 * The desktop footer in the real window: the version, the crash-report switch as the shell
 * reports it, and turning reporting off, which leaves the opt-out marker and asks for a restart.
 */
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { startApp, type App } from "./harness";

let app: App;
let data: string;
const shots = process.env.VANTREL_SCREENSHOTS;

// The footer's text and its switch (label, pressed state) once the switch is shown.
const footer = () =>
  app.waitFor<{ text: string; label: string; pressed: string | null }>(
    `const footer = document.querySelector(".desktop-footer");
     const toggle = footer && footer.querySelector("button[aria-pressed]");
     return toggle ? { text: footer.textContent, label: toggle.textContent.trim(), pressed: toggle.getAttribute("aria-pressed") } : null;`,
  );

beforeAll(async () => {
  data = mkdtempSync(join(tmpdir(), "vantrel-footer-e2e-"));
  app = await startApp({ env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: data } });
});

afterAll(async () => {
  await app?.stop();
  rmSync(data, { recursive: true, force: true });
});

describe("desktop footer", () => {
  it("shows the version and the switch, and turning reporting off leaves the marker", async () => {
    const before = await footer();
    expect(before.text).toContain("Vantrel 3.0.1");
    expect(before).toMatchObject({ label: "Crash reports on", pressed: "true" });
    if (shots) await app.screenshot(join(shots, "footer.png"));

    await app.click(await app.findElement(".desktop-footer button[aria-pressed]"));
    const status = await app.waitFor<string>(
      `const s = document.querySelector(".desktop-footer [role=status]").textContent;
       return s === "Restart Vantrel to apply this change." ? s : null;`,
    );
    expect(status).toBe("Restart Vantrel to apply this change.");
    expect(await footer()).toMatchObject({ label: "Crash reports off", pressed: "false" });
    expect(existsSync(join(data, "com.quillforge.vantrel", "disable-crash-reports"))).toBe(true);
  });
});
