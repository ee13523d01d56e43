// The bounded download of a linked media file into memory: never more than the workspace's
// limit nor the room the caller names, only media types, and a clean file name.

import { workspaceLimit } from "./budget";
import { linkedFileName } from "./linked-name";
import { acceptedExtensions, genericTypes, mimeExtensions } from "./media-types";

export const LINKED_MEDIA_MSG = {
  tooLarge: "This file would exceed the 100 MB workspace limit.",
  unreachable:
    "Could not open this link. Use a direct HTTPS file URL that allows access from other sites, or save the file and choose it in Vantrel.",
  status: (code: number) => `The file host returned HTTP ${code}. Check the link and try again.`,
  partial: "The link only returned part of the media file. Use a direct link to the complete file.",
  noBody: "The link did not return a media file.",
  unsupported:
    "This link did not return a supported image, audio, or video file. Use a direct link to the file, not a streaming or web page link.",
  empty: "The linked file is empty.",
} as const;

/** The name used when a name has nothing left but dots. */
const FALLBACK_STEM = "linked-media";

function extensionOf(name: string): string {
  const match = /\.([A-Za-z0-9]+)$/.exec(name);
  return match ? match[1]!.toLowerCase() : "";
}

function abortReason(signal: AbortSignal | undefined): unknown {
  return signal?.reason ?? new DOMException("Aborted", "AbortError");
}

/** The name and type the file keeps, or the refusal when neither table accepts it. */
export function linkedFileIdentity(type: string, name: string): { name: string; type: string } {
  const extension = extensionOf(name);
  const known = mimeExtensions.get(type);
  if (known === undefined && (!genericTypes.has(type) || !acceptedExtensions.has(extension)))
    throw new Error(LINKED_MEDIA_MSG.unsupported);
  const fileType = genericTypes.has(type) ? "" : type;
  if (acceptedExtensions.has(extension)) return { name, type: fileType };
  const stem = name.replace(/\.+$/, "") || FALLBACK_STEM;
  return { name: `${stem}.${known}`, type: fileType };
}

/**
 * Fetches `address` into a `File` of at most min(`workspaceLimit`, `room`) bytes. Fails with one
 * sentence for the user; an abort fails with the signal's reason.
 */
export async function downloadLinkedMedia(address: string, room: number, signal?: AbortSignal): Promise<File> {
  const limit = Math.min(workspaceLimit, room);
  if (!(limit > 0)) throw new Error(LINKED_MEDIA_MSG.tooLarge);
  let response: Response;
  try {
    response = await fetch(address, {
      mode: "cors",
      credentials: "omit",
      redirect: "error",
      referrerPolicy: "no-referrer",
      cache: "no-store",
      signal,
    });
  } catch (error) {
    if (signal?.aborted) throw abortReason(signal);
    throw new Error(LINKED_MEDIA_MSG.unreachable, { cause: error });
  }
  const body = response.body;
  const refuse = (message: string): never => {
    void body?.cancel().catch(() => {});
    throw new Error(message);
  };
  if (!response.ok) refuse(LINKED_MEDIA_MSG.status(response.status));
  if (response.status === 206) refuse(LINKED_MEDIA_MSG.partial);
  if (!body) throw new Error(LINKED_MEDIA_MSG.noBody);
  const declared = response.headers.get("content-length");
  if (declared !== null && Number(declared) > limit) refuse(LINKED_MEDIA_MSG.tooLarge);

  const type = (response.headers.get("content-type") ?? "").split(";", 1)[0]!.trim().toLowerCase();
  let identity: { name: string; type: string };
  try {
    identity = linkedFileIdentity(type, linkedFileName(response.headers.get("content-disposition"), address));
  } catch (error) {
    void body.cancel().catch(() => {});
    throw error;
  }

  const reader = body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      if (signal?.aborted) throw abortReason(signal);
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > limit) throw new Error(LINKED_MEDIA_MSG.tooLarge);
      chunks.push(value);
    }
    if (signal?.aborted) throw abortReason(signal);
  } finally {
    await reader.cancel().catch(() => {});
    reader.releaseLock();
  }
  if (total === 0) throw new Error(LINKED_MEDIA_MSG.empty);
  return new File(chunks as BlobPart[], identity.name, identity.type ? { type: identity.type } : {});
}
