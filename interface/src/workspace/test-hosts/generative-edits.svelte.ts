// Mounts the generative edit box on a test page with its session; `window.__generative` makes
// offers for named images as the assistant panel would, against the page's own origin.
import { mount } from "svelte";
import GenerativeEdits from "../generative/GenerativeEdits.svelte";
import { createGenerativeSession, type OfferOutcome } from "../generative/session.svelte";
import type { MediaItem } from "../../model/media-item";

export function mountGenerativeEdits() {
  const log: string[] = [];
  const session = createGenerativeSession({
    logActivity: (place, detail) => log.push(`${place} · ${detail}`),
    busy: () => false,
  });
  // Reactive like the panel's own items, so that the box follows a change of the selection.
  let scope = $state("a");
  const controller = new AbortController();
  const outcomes: OfferOutcome[] = [];
  const target = document.createElement("div");
  document.body.append(target);
  mount(GenerativeEdits, { target, props: { session } });
  const api = {
    log,
    outcomes,
    offer(names: string[], reason = "This edit needs a cloud image model.") {
      const items = names.map((name) => ({ id: name, name, kind: "image" }) as MediaItem);
      void session
        .offerFor("Replace the sky with a sunset.", reason, {
          items,
          batch: items.length > 1,
          signal: controller.signal,
          scopeKey: () => scope,
          announce: () => {},
        })
        .then((outcome) => outcomes.push(outcome));
    },
    changeScope: (key: string) => (scope = key),
  };
  (window as unknown as { __generative: typeof api }).__generative = api;
  return api;
}
