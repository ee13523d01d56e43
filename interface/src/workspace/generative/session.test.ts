import { describe, expect, it } from "vitest";
import type { MediaItem } from "../../model/media-item";
import { createGenerativeSession } from "./session.svelte";

const items = [{ id: "a", name: "a.png" }] as MediaItem[];

function session(answer: () => Response) {
  const log: string[] = [];
  const s = createGenerativeSession({
    logActivity: (place, detail) => log.push(`${place} · ${detail}`),
    busy: () => false,
    fetch: async () => answer(),
  });
  const controller = new AbortController();
  const context = { items, batch: false, signal: controller.signal, scopeKey: () => "a", announce: () => {} };
  return { s, log, controller, context };
}

const until = async (check: () => boolean) => {
  for (let i = 0; i < 100 && !check(); i++) await new Promise((r) => setTimeout(r, 1));
};

describe("the generative session the panel calls", () => {
  it("settles the panel's promise with nothing when the box is cancelled", async () => {
    const { s, context } = session(() => new Response("<!doctype html>", { headers: { "content-type": "text/html" } }));
    const outcome = s.offerFor("Replace the sky.", "This edit needs a cloud image model.", context);
    await until(() => s.state.offer?.checking === false);
    expect(s.state.offer?.error).toMatch(/JSON/);
    s.cancel();
    await expect(outcome).resolves.toEqual({});
    expect(s.state.offer).toBeNull();
  });

  it("cancels the offer when the panel's own signal aborts (a new request or a keystroke)", async () => {
    const { s, context, controller } = session(() => Response.json({ mode: "demo" }));
    const outcome = s.offerFor("Replace the sky.", "r", context);
    await until(() => s.state.offer?.mode === "demo");
    controller.abort();
    await expect(outcome).resolves.toEqual({});
    expect(s.state.offer).toBeNull();
  });

  it("a second offer settles the first", async () => {
    const { s, context } = session(() => Response.json({ mode: "demo" }));
    const first = s.offerFor("one", "r", context);
    const second = s.offerFor("two", "r", context);
    await expect(first).resolves.toEqual({});
    await until(() => s.state.offer?.mode === "demo");
    expect(s.state.offer?.prompt).toBe("two");
    s.cancel();
    await second;
  });
});
