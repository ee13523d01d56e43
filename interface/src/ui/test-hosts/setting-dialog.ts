// Mounts the setting-dialog host for browser tests.
import { mount } from "svelte";
import Host from "./SettingDialogHost.svelte";
import "../../styles/theme.css";

export function mountHost() {
  const log = { closes: 0, saves: 0 };
  const target = document.createElement("main");
  target.className = "vantrel";
  document.body.append(target);
  const host = mount(Host, { target, props: { log } }) as { remove: () => void };
  Object.assign(window, { __dialogLog: log, __dialogHost: host });
}
