// Mounts the join dimensions panel for browser tests; every callback is written to a log.
import { mount } from "svelte";
import JoinDimensions from "../joins/JoinDimensions.svelte";
import "../../styles/theme.css";

export function mountDimensions(props: Record<string, unknown>) {
  const log: unknown[][] = [];
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  mount(JoinDimensions, {
    target,
    props: {
      fallback: { width: 1920, height: 1080, fit: "contain" },
      inputs: [],
      gif: false,
      maxSide: 1920,
      aspectLocked: true,
      disabled: false,
      ...props,
      onChange: (resize: unknown) => log.push(["change", resize]),
      onLockChange: (locked: unknown) => log.push(["lock", locked]),
    } as never,
  });
  Object.assign(window, { __dimensionsLog: log });
}
