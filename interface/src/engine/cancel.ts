// The engine's cancellation convention: an error of kind "AbortError" whose message is "Cancelled".
import { ENGINE_MESSAGES as MSG } from "./messages.ts";

/** An error of kind "AbortError" with the given message. */
export function abortError(message: string = MSG.cancelled): Error {
  const error = new Error(message);
  error.name = "AbortError";
  return error;
}

/** Fails with "AbortError: Cancelled" once the signal has been aborted. */
export function throwIfCancelled(signal?: AbortSignal | null): void {
  if (signal?.aborted) throw abortError();
}

/**
 * The work's own outcome, or "AbortError: Cancelled" as soon as the signal aborts, whether the
 * work heeds the signal or not (a decoder of the web engine that never answers, for one). What
 * abandoned work delivers later is dropped.
 */
export function settleOnAbort<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const abandon = () => reject(abortError());
    if (signal.aborted) abandon();
    else signal.addEventListener("abort", abandon, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener("abort", abandon));
  });
}
