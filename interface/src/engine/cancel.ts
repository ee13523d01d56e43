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
