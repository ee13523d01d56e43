// @vitest-environment jsdom
// The browser script against a stand-in for the shell's channel: envelopes, breadcrumbs and
// scope changes reach the bridge's commands, and nothing is sent anywhere else.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { parseEnvelope } from "@sentry/core";

const calls: { command: string; args: Record<string, any> }[] = [];
const fetchSpy = vi.fn<(url: unknown, init?: unknown) => Promise<Response>>(async () => new Response("null"));
/** Requests that went anywhere but the shell's channel. */
const elsewhere = () => fetchSpy.mock.calls.filter(([url]) => !String(url).startsWith("ipc:"));

beforeAll(async () => {
  vi.stubGlobal("fetch", fetchSpy);
  Object.assign(globalThis, {
    __VANTREL_SHELL__: true,
    // Like the shell's own, the stand-in channel is a fetch of ipc://localhost/<command>.
    __VANTREL_INTERNALS__: {
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        calls.push({ command, args });
        await fetch(`ipc://localhost/${encodeURIComponent(command)}`, { method: "POST" });
        return null;
      },
    },
  });
  window.__VANTREL_SENTRY_OPTIONS__ = { dsn: "https://0123456789abcdef0123456789abcdef@127.0.0.1:9/42", debug: false };
  await import("./error-reports.ts");
});

afterAll(() => vi.unstubAllGlobals());

const sentry = () => import("@sentry/browser");
const of = (command: string) => calls.filter((c) => c.command === command);

async function until(check: () => boolean) {
  for (let i = 0; i < 100 && !check(); i++) await new Promise((r) => setTimeout(r, 10));
}

describe("error-report browser script", () => {
  it("hands each envelope to the shell as text", async () => {
    const { captureException } = await sentry();
    captureException(new TypeError("no such file"));
    await until(() => of("plugin:sentry|envelope").some((c) => c.args.envelope.includes('"type":"event"')));
    const sent = of("plugin:sentry|envelope").find((c) => c.args.envelope.includes('"type":"event"'))!;
    const [, items] = parseEnvelope(sent.args.envelope);
    const event = items.find(([header]) => header.type === "event")![1] as Record<string, any>;
    expect(event.platform).toBe("javascript");
    expect(event.exception.values[0].type).toBe("TypeError");
    expect(event.sdk.settings?.infer_ip).toBe("never");
    expect(elsewhere()).toEqual([]);
  });

  it("hands breadcrumbs over and keeps none on the page", async () => {
    const { addBreadcrumb, captureMessage } = await sentry();
    addBreadcrumb({ category: "ui.click", message: "export" });
    expect(of("plugin:sentry|breadcrumb").at(-1)?.args.breadcrumb).toMatchObject({
      category: "ui.click",
      message: "export",
    });
    const before = of("plugin:sentry|envelope").length;
    captureMessage("after a click");
    await until(() => of("plugin:sentry|envelope").length > before);
    const [, items] = parseEnvelope(of("plugin:sentry|envelope").at(-1)!.args.envelope);
    expect((items[0][1] as Record<string, any>).breadcrumbs ?? []).toEqual([]);
  });

  it("hands over a breadcrumb once, without one for the request that carried it", async () => {
    const { addBreadcrumb } = await sentry();
    const before = of("plugin:sentry|breadcrumb").length;
    addBreadcrumb({ category: "ui.click", message: "save" });
    await new Promise((r) => setTimeout(r, 200));
    // Each request over the channel made a fetch breadcrumb, which was handed over by another
    // request: the page and the shell kept each other busy for as long as the page was open.
    expect(
      of("plugin:sentry|breadcrumb")
        .slice(before)
        .map((c) => c.args.breadcrumb.category),
    ).toEqual(["ui.click"]);
  });

  it("forwards what the page puts on its scopes", async () => {
    const { setUser, setTag, setContext } = await sentry();
    setUser({ id: "u1" });
    setTag("file", "a.mp4");
    setContext("app", { app_name: "Vantrel" });
    const scope = of("plugin:sentry|scope").at(-1)!.args.scope;
    expect(scope.user).toEqual({ id: "u1" });
    expect(scope.tags).toMatchObject({ file: "a.mp4" });
    expect(scope.contexts).toMatchObject({ app: { app_name: "Vantrel" } });
  });
});
