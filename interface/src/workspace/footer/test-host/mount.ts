// Mounts the footer for browser tests. The shell answers from `window.__footerShell.answers`
// (a value, or {error} to refuse, or "pending" to never answer) and records every call.
import { mount } from "svelte";
import Host from "./FooterHost.svelte";
import "../../../styles/theme.css";

type Scripted = unknown | { error: string } | "pending";

export function mountFooter(answers: Record<string, Scripted[]>) {
  const calls: Array<[string, unknown]> = [];
  const invoke = async (command: string, args?: Record<string, unknown>) => {
    calls.push([command, args ?? null]);
    const next = answers[command]?.shift();
    if (next === "pending") return new Promise(() => {});
    if (next && typeof next === "object" && "error" in next) throw next.error;
    return next ?? null;
  };
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  const host = mount(Host, { target, props: { invoke } }) as { setBusy: (value: boolean) => void };
  Object.assign(window, { __footerShell: { answers, calls }, __footerHost: host });
}
