// The error-report service's browser script. The shell's crash-report bridge injects it into
// its pages only while reporting is on, after the page internals. Reports never go to the
// network from the page: the transport hands each envelope to the shell, which scrubs the
// event and sends it on its own.
import { getCurrentScope, getIsolationScope, init } from "@sentry/browser";
import { createTransport, type BaseTransportOptions, type Breadcrumb, type Transport } from "@sentry/core";
import { invokeCommand, isDesktopShell } from "./bridge";
import type { ShellArgs, ShellCommandName } from "./contract";

interface BridgeSettings {
  dsn: string;
  debug: boolean;
}

declare global {
  interface Window {
    __VANTREL_SENTRY_OPTIONS__?: BridgeSettings;
  }
}

const settings = window.__VANTREL_SENTRY_OPTIONS__;

/** The shell's channel: the page's calls to it are not the page's own activity. */
const CHANNEL = "ipc:";

/** A breadcrumb of a request over the shell's channel; handing it over would make another. */
function isChannelRequest(breadcrumb: Breadcrumb): boolean {
  const url = breadcrumb.data?.url;
  return (breadcrumb.category === "fetch" || breadcrumb.category === "xhr") && String(url ?? "").startsWith(CHANNEL);
}

// A failure to reach the shell must never surface as a page error of its own.
function send<C extends ShellCommandName>(command: C, args: ShellArgs<C>): void {
  invokeCommand(command, args).catch(() => {});
}

function bridgeTransport(options: BaseTransportOptions): Transport {
  return createTransport(options, async (request) => {
    const envelope = typeof request.body === "string" ? request.body : new TextDecoder().decode(request.body);
    await invokeCommand("plugin:sentry|envelope", { envelope });
    return {};
  });
}

if (isDesktopShell() && settings) {
  init({
    dsn: settings.dsn,
    debug: settings.debug,
    transport: bridgeTransport,
    // Without this the service is asked to record the sender's address as the user's.
    dataCollection: { userInfo: false },
    // The shell keeps no breadcrumbs; each is handed over and none stays on the page.
    beforeBreadcrumb(breadcrumb) {
      if (!isChannelRequest(breadcrumb)) send("plugin:sentry|breadcrumb", { breadcrumb });
      return null;
    },
  });
  // What the page puts on its scopes goes to the shell's shared scope.
  const forwardScope = () => {
    const isolation = getIsolationScope().getScopeData();
    const current = getCurrentScope().getScopeData();
    send("plugin:sentry|scope", {
      scope: {
        user: { ...isolation.user, ...current.user },
        tags: { ...isolation.tags, ...current.tags },
        extra: { ...isolation.extra, ...current.extra },
        contexts: { ...isolation.contexts, ...current.contexts },
      },
    });
  };
  getIsolationScope().addScopeListener(forwardScope);
  getCurrentScope().addScopeListener(forwardScope);
}
