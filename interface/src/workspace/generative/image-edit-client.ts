// The image-edit service under "/api/vantrel/image-edit" of the page's own origin: the access
// check and one edit request. Both refuse redirects and skip the cache.
import { GENERATIVE_MESSAGES as M } from "./messages";

export const IMAGE_EDIT_PATH = "/api/vantrel/image-edit";
export const ACCESS_TIMEOUT_MS = 5_000;
export const EDIT_TIMEOUT_MS = 175_000;
export const MAX_UPLOAD_SIDE = 1536;
export const MAX_UPLOAD_BYTES = 10_000_000;

export type EditMode = "openai" | "demo";

/** A 429 answer: the service's request limit. */
export class ImageEditLimited extends Error {
  constructor() {
    super(M.limited);
    this.name = "ImageEditLimited";
  }
}

export class ImageEditTimedOut extends Error {
  constructor() {
    super(M.timedOut);
    this.name = "ImageEditTimedOut";
  }
}

export type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

/** The page's own timers, called as functions (the engine refuses them called on another object). */
export const pageTimers: Timers = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

/** A signal that follows `outer` and also aborts after `ms`; `timedOut()` tells the two apart. */
export function withTimeout(outer: AbortSignal, ms: number, timers: Timers = pageTimers) {
  const controller = new AbortController();
  let timedOut = false;
  const follow = () => controller.abort(outer.reason);
  if (outer.aborted) follow();
  else outer.addEventListener("abort", follow, { once: true });
  const timer = timers.setTimeout(() => {
    timedOut = true;
    controller.abort(new DOMException("The operation timed out.", "TimeoutError"));
  }, ms);
  return {
    signal: controller.signal,
    timedOut: () => timedOut,
    dispose: () => {
      timers.clearTimeout(timer);
      outer.removeEventListener("abort", follow);
    },
  };
}

/** Success passes; 429 is `ImageEditLimited`; anything else the body's `error`, else the status. */
export async function checkStatus(response: Response): Promise<void> {
  if (response.ok) return;
  if (response.status === 429) throw new ImageEditLimited();
  let message = M.httpStatus(response.status);
  try {
    const body = await response.clone().json();
    if (body && typeof body.error === "string" && body.error) message = body.error;
  } catch {
    // no JSON body: the status sentence stands
  }
  throw new Error(message);
}

const REQUEST = { cache: "no-store", redirect: "error" } as const;

/** The status request; answers the service's mode. */
export async function checkImageEditAccess(signal: AbortSignal, fetchFn: Fetch = fetch): Promise<EditMode> {
  const response = await fetchFn(IMAGE_EDIT_PATH, { ...REQUEST, method: "GET", signal });
  await checkStatus(response);
  const body = await response.json();
  const mode = body && typeof body === "object" ? body.mode : undefined;
  if (mode !== "openai" && mode !== "demo") throw new Error(M.unavailable);
  return mode;
}

/** The uploaded size: the longer side at most 1,536 px. */
export function uploadSize(width: number, height: number): { width: number; height: number; scaled: boolean } {
  const s = Math.min(1, MAX_UPLOAD_SIDE / Math.max(width, height));
  if (s >= 1) return { width, height, scaled: false };
  return { width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)), scaled: true };
}

/** The multipart form in the service's field order. */
export function editForm(png: Blob, prompt: string, mode: EditMode): FormData {
  const form = new FormData();
  form.append("image", png, "source.png");
  form.append("prompt", prompt);
  form.append("confirmed", "true");
  form.append("mode", mode);
  return form;
}

/** The provider line of the log, or nothing when the answer gives no reason to write one. */
export function providerLine(response: Response, mode: EditMode, name: string): string | undefined {
  const provider = response.headers.get("X-Vantrel-Provider");
  if (provider === null && !(mode === "openai" && response.ok)) return undefined;
  const header = (key: string) => response.headers.get(`X-Vantrel-${key}`);
  const total = header("total-tokens");
  const usage =
    total === null ? M.noUsage : M.usage(total, header("input-tokens") ?? "?", header("output-tokens") ?? "?");
  return M.provider(provider ?? "image edit", name, response.ok ? M.returned : M.noUsable, usage);
}

/** The name of the edited file: the source's name without its last extension. */
export function editedName(name: string, mode: EditMode): string {
  const dot = name.lastIndexOf(".");
  return (dot > 0 ? name.slice(0, dot) : name) + (mode === "demo" ? "-demo.png" : "-ai-edit.png");
}

export type LogPlace = "On device" | "AI API";

/** What one edit request needs of the engine, the page and the panel's log. */
export interface EditRoads<S extends { name: string }> {
  fetch?: Fetch;
  /** The image's source frame at time 0, scaled to the given size when asked. */
  uploadPicture(
    source: S,
    size: (width: number, height: number) => { width: number; height: number },
  ): Promise<{
    png: Blob;
    width: number;
    height: number;
  }>;
  /** The pixel size of a returned PNG. */
  imageSize(png: Blob): Promise<{ width: number; height: number }>;
  log(place: LogPlace, detail: string): void;
  /** Where the work happens now, as the panel's log shows it. */
  setPlace(place: LogPlace): void;
  /** Byte counts in the user's locale grouping. */
  formatCount?(n: number): string;
}

function abortedError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("Aborted", "AbortError");
}

/** Uploads one image with the prompt and answers the edited PNG as a file. */
export async function requestImageEdit<S extends { name: string }>(
  source: S,
  prompt: string,
  mode: EditMode,
  signal: AbortSignal,
  roads: EditRoads<S>,
): Promise<File> {
  const count = roads.formatCount ?? ((n: number) => n.toLocaleString());
  const fetchFn = roads.fetch ?? fetch;
  const timed = withTimeout(signal, EDIT_TIMEOUT_MS);
  try {
    const upload = await roads.uploadPicture(source, uploadSize);
    if (signal.aborted) throw abortedError(signal);
    if (upload.png.size > MAX_UPLOAD_BYTES) throw new Error(M.tooLarge);
    const form = editForm(upload.png, prompt, mode);
    roads.log("On device", M.submitting(source.name, upload.width, upload.height, count(upload.png.size), prompt));
    roads.setPlace(mode === "openai" ? "AI API" : "On device");
    const response = await fetchFn(IMAGE_EDIT_PATH, { ...REQUEST, method: "POST", body: form, signal: timed.signal });
    const line = providerLine(response, mode, source.name);
    if (line) roads.log("AI API", line);
    await checkStatus(response);
    const body = await response.blob();
    const type = (response.headers.get("content-type") ?? "").split(";")[0]!.trim().toLowerCase();
    if (body.size === 0 || type !== "image/png") throw new Error(M.noImage);
    const size = await roads.imageSize(body);
    roads.log("On device", M.received(size.width, size.height, count(body.size)));
    if (signal.aborted) throw abortedError(signal);
    return new File([body], editedName(source.name, mode), { type: "image/png" });
  } catch (error) {
    if (timed.timedOut() && !signal.aborted) throw new ImageEditTimedOut();
    throw error;
  } finally {
    timed.dispose();
  }
}
