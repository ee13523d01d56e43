// The page side of the shell bridge: every call to a shell command and every subscription to a
// shell event goes through these functions, over the internals the shell injects into its pages.
import type { ShellAnswer, ShellArgs, ShellCommandName } from "./contract";
import { SHELL_MESSAGES } from "./messages";

export interface ShellEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

// What the shell's injected page script defines on the window.
export interface ShellInternals {
  invoke(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
  transformCallback(fn: (data: any) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  runCallback(id: number, data: unknown): void;
  unregisterListener(event: string, eventId: number): void;
}

interface ShellGlobals {
  __VANTREL_SHELL__?: unknown;
  __VANTREL_INTERNALS__?: ShellInternals;
}

const globals = globalThis as typeof globalThis & ShellGlobals;

function internals(): ShellInternals {
  const found = globals.__VANTREL_INTERNALS__;
  if (!found) throw new Error(SHELL_MESSAGES.noShell);
  return found;
}

// True when the page runs inside the desktop shell.
export function isDesktopShell(): boolean {
  return Boolean(globals.__VANTREL_SHELL__);
}

// Calls a shell command of the contract. Resolves with the JSON answer (or an ArrayBuffer for raw
// bytes); rejects with the error value, for the application's commands its bare sentence.
export function invokeCommand<C extends ShellCommandName>(
  cmd: C,
  args: ShellArgs<C> = {} as ShellArgs<C>,
  options?: unknown,
): Promise<ShellAnswer<C>> {
  try {
    return internals().invoke(cmd, args, options) as Promise<ShellAnswer<C>>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/** The bridge as the seam that the workspace and the native-media client take (tests hand in fakes). */
export type InvokeCommand = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

/** `invokeCommand` over any command name; the shell itself refuses a name outside its tables. */
export function invokeAnyCommand(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown> {
  return invokeCommand(cmd as ShellCommandName, args as ShellArgs<ShellCommandName>, options);
}

export function toCallbackId<T = unknown>(fn: (data: T) => void, once = false): number {
  return internals().transformCallback(fn, once);
}

// Subscribes to a shell event sent to any window; resolves with the unsubscribe function.
export async function listenEvent<T = unknown>(
  name: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<() => Promise<void>> {
  const handlerId = toCallbackId(handler);
  let eventId: number;
  try {
    eventId = await invokeCommand("plugin:event|listen", {
      event: name,
      target: { kind: "Any" },
      handler: handlerId,
    });
  } catch (error) {
    internals().unregisterCallback(handlerId);
    throw error;
  }
  return () => unlistenEvent(name, eventId);
}

export async function unlistenEvent(name: string, eventId: number): Promise<void> {
  internals().unregisterListener(name, eventId);
  await invokeCommand("plugin:event|unlisten", { event: name, eventId });
}
