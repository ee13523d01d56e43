// Mounts the processing log over a reactive log record for browser tests; `window.__log` is the
// record and `window.__logActivity(detail)` appends an entry.
import { mount } from "svelte";
import "../../../styles/theme.css";
import ProcessingLog from "../ProcessingLog.svelte";
import { logActivity, newActivityLog } from "../activity-log";
import { reactiveLog } from "./reactive-log.svelte";

export function mountHost(width = 420) {
  const log = reactiveLog(newActivityLog());
  const target = document.createElement("main");
  target.className = "vantrel";
  target.style.width = `${width}px`;
  document.body.append(target);
  mount(ProcessingLog, { target, props: { log } });
  Object.assign(window, { __log: log, __logActivity: (detail: string) => logActivity(log, "On device", detail) });
}
