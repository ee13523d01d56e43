// Adding files to the workspace: the budget check, classification (GIF, still image by its
// first bytes, else video or audio by probing), the new item with its default settings and
// container choice, and the shell roads that bring the user's own files in as tokens.
//
// Everything the routines need from outside (the shell bridge, the engine's readers and
// probes, thumbnails) is passed in as `AddRoads`, so they run the same in tests and the window.

import { animatedGifSettings, audioSettings, newItem, stillSettings, videoSettings } from "../../model/defaults";
import { stillMimeType, type StillFormat } from "../../model/formats";
import type { MediaItem } from "../../model/media-item";
import type { ImageInfo, ProbeResult, ProbeTrack } from "../../model/records";
import { SOURCE_DROP_EVENT } from "../../shell/contract";
import { checkBudget } from "./budget";
import { chooseVideoContainer, type CanEncode } from "./container";
import type { InvokeCommand } from "../item";
import { errorText, fileFailure, WORKSPACE_MSG } from "../messages";
import { isBusy, type WorkspaceState } from "../state";

/** What adding needs of a decoded GIF. */
export interface GifSource {
  width: number;
  height: number;
  frameCount: number;
  duration: number;
}

/** One file the shell registered: its token and its name. */
export interface Source {
  token: string;
  name: string;
}

/** The engine roads and services that adding files calls. */
export interface AddRoads<G extends GifSource = GifSource> {
  openGif(file: Blob): Promise<G>;
  /** The GIF's frame at 0 s, 160 px wide, as a PNG data URL. */
  gifThumbnail(gif: G): Promise<string>;
  sniffStillImage(file: Blob): Promise<StillFormat> | StillFormat;
  loadImageInfo(file: File): Promise<ImageInfo>;
  /** The spatial-audio step: the same file, or a copy whose stereo track plays. */
  preferStereoAudio(file: File): Promise<File>;
  probeMedia(file: File): Promise<ProbeResult>;
  canEncode: CanEncode;
  /** The video's frame at 0 s, 160 px wide, as a JPEG data URL of quality 0.7. */
  videoThumbnail(item: MediaItem): Promise<string>;
  objectUrl(file: Blob): string;
  newId(): string;
}

export interface ShellBridge {
  invokeCommand: InvokeCommand;
}

const GIF_NAME = /\.gif$/i;
const STILL_NAME = /\.(png|jpe?g|webp|avif|heic|heif)$/i;

function isGif(file: File): boolean {
  return file.type === "image/gif" || GIF_NAME.test(file.name);
}

function isStill(file: File): boolean {
  return file.type.startsWith("image/") || STILL_NAME.test(file.name);
}

type ItemFields = Parameters<typeof newItem>[0];

async function gifItem<G extends GifSource>(roads: AddRoads<G>, file: File, base: BaseFields): Promise<ItemFields> {
  const gif = await roads.openGif(file);
  if (gif.frameCount > 1) {
    return {
      ...base,
      file,
      kind: "video",
      inputFormat: "GIF",
      width: gif.width,
      height: gif.height,
      duration: gif.duration,
      audio: false,
      thumbnail: await roads.gifThumbnail(gif),
      settings: animatedGifSettings(gif.duration, gif.width, gif.height),
    };
  }
  return imageItem(base, file, "gif", await roads.loadImageInfo(file));
}

async function stillItem(roads: AddRoads<GifSource>, file: File, base: BaseFields): Promise<ItemFields> {
  const format = await roads.sniffStillImage(file);
  const typed = new File([file], file.name, { type: stillMimeType(format), lastModified: file.lastModified });
  return imageItem(base, typed, format, await roads.loadImageInfo(typed));
}

// A still image (or a still GIF) as an item of kind "image".
function imageItem(base: BaseFields, file: File, format: StillFormat | "gif", info: ImageInfo): ItemFields {
  return {
    ...base,
    file,
    kind: "image",
    inputFormat: format.toUpperCase(),
    width: info.width,
    height: info.height,
    duration: 0,
    audio: false,
    thumbnail: info.thumbnail,
    preview: info.preview,
    settings: stillSettings(format, info.width),
  };
}

/** Refuses a probe that the workspace cannot edit: endless or undecodable media. */
export function checkProbe(probe: ProbeResult): void {
  if (!Number.isFinite(probe.duration) || !(probe.duration > 0)) throw new Error(WORKSPACE_MSG.notFinite);
  if (probe.tracks.length === 0) throw new Error(WORKSPACE_MSG.tracksUndecodable);
  const undecodable = probe.tracks.find((track) => !track.decodable);
  if (!undecodable) return;
  const video = probe.tracks.find((track) => track.type === "video");
  if (video && !video.decodable && video.codec === "hevc") throw new Error(WORKSPACE_MSG.hevcUndecodable);
  throw new Error(WORKSPACE_MSG.tracksUndecodable);
}

async function mediaItem(roads: AddRoads<GifSource>, original: File, base: BaseFields): Promise<ItemFields> {
  const notices: string[] = [];
  const file = await roads.preferStereoAudio(original);
  if (file !== original) notices.push(WORKSPACE_MSG.stereoAudio);
  const probe = await roads.probeMedia(file);
  checkProbe(probe);
  const video: ProbeTrack | undefined = probe.tracks.find((track) => track.type === "video");
  const sound: ProbeTrack | undefined = probe.tracks.find((track) => track.type === "audio");
  const fields: ItemFields = {
    ...base,
    file,
    kind: video ? "video" : "audio",
    inputFormat: probe.inputFormat,
    width: video?.width ?? 0,
    height: video?.height ?? 0,
    duration: probe.duration,
    audio: sound !== undefined,
    preview: roads.objectUrl(file),
    settings: video ? videoSettings(probe.duration, video.width, "webm") : audioSettings(probe.duration),
  };
  if (video?.frameRate !== undefined) fields.frameRate = video.frameRate;
  if (video?.bitrate !== undefined) fields.videoBitrate = video.bitrate;
  if (sound?.bitrate !== undefined) fields.audioBitrate = sound.bitrate;
  if (sound?.sampleRate !== undefined) fields.audioRate = sound.sampleRate;
  if (sound?.channels !== undefined) fields.audioChannels = sound.channels;
  if (video) {
    const choice = await chooseVideoContainer(probe.inputFormat, fields.audio, roads.canEncode);
    fields.settings.format = choice.format;
    if (choice.notice) notices.push(choice.notice);
  }
  if (notices.length > 0) fields.videoFormatNotice = notices.join(" ");
  if (video) {
    try {
      fields.thumbnail = await roads.videoThumbnail(newItem(fields));
    } catch {
      // The row shows no picture for this video.
    }
  }
  return fields;
}

type BaseFields = Pick<ItemFields, "id" | "name"> & { sourceToken?: string };

/** Builds the item for one file (without touching the queue). */
export async function buildItem<G extends GifSource>(
  roads: AddRoads<G>,
  file: File,
  token?: string,
): Promise<MediaItem> {
  const base: BaseFields = { id: roads.newId(), name: file.name };
  if (token !== undefined) base.sourceToken = token;
  const r = roads as unknown as AddRoads<GifSource>;
  let fields: ItemFields;
  if (isGif(file)) fields = await gifItem(roads, file, base);
  else if (isStill(file)) fields = await stillItem(r, file, base);
  else fields = await mediaItem(r, file, base);
  return newItem(fields);
}

/**
 * Adds `files` in order; each accepted file becomes an item at the end of the queue and of the
 * selection. Every failure becomes one line of the message line; nothing is thrown. Returns the
 * accepted files with their new items' ids.
 */
export async function addFiles<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  files: readonly File[],
  token?: string,
): Promise<Map<File, string>> {
  state.adding = true;
  state.message = "";
  const added = new Map<File, string>();
  try {
    for (const file of files) {
      try {
        checkBudget(state, file.size);
        const item = await buildItem(roads, file, token);
        state.queue.push(item);
        state.selection.push(item.id);
        added.set(file, item.id);
      } catch (error) {
        state.message += fileFailure(file.name, errorText(error)) + "\n";
      }
    }
  } finally {
    state.editing = null;
    if (state.selection.length > 1) state.batchView = true;
    if (added.size > 0) state.addDialogOpen = false;
    state.adding = false;
  }
  return added;
}

async function releaseToken(invokeCommand: InvokeCommand, token: string): Promise<void> {
  try {
    await invokeCommand("release_source_file", { token });
  } catch {
    // Nothing to tell the user: the token is forgotten either way.
  }
}

function asBytes(answer: unknown): BlobPart {
  if (answer instanceof ArrayBuffer) return answer;
  if (ArrayBuffer.isView(answer)) return answer as Uint8Array<ArrayBuffer>;
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error(WORKSPACE_MSG.noFileBytes);
}

/** Keeps the well-formed `Source` entries of a shell answer. */
export function parseSources(value: unknown): Source[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (entry): entry is Source =>
      typeof entry === "object" &&
      entry !== null &&
      typeof (entry as Source).token === "string" &&
      typeof (entry as Source).name === "string",
  );
}

/**
 * Reads and adds shell sources one at a time; every token that did not become an item is
 * given back at once. The message line ends up holding one line per failed file.
 */
export async function readShellSources<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G> & ShellBridge,
  sources: readonly Source[],
): Promise<void> {
  const lines: string[] = [];
  for (const source of sources) {
    try {
      const bytes = await roads.invokeCommand("read_source_file", { token: source.token });
      const file = new File([asBytes(bytes)], source.name);
      await addFiles(state, roads, [file], source.token);
      const text = state.message.trim();
      if (text) lines.push(text);
    } catch (error) {
      lines.push(fileFailure(source.name, errorText(error)));
    }
    if (!state.queue.some((item) => item.sourceToken === source.token)) {
      await releaseToken(roads.invokeCommand, source.token);
    }
    state.adding = true;
  }
  state.message = lines.join("\n");
}

/** "Choose files": the system dialog through the shell, then the picked files. */
export async function pickFiles<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G> & ShellBridge,
): Promise<void> {
  if (isBusy(state)) return;
  state.adding = true;
  state.message = "";
  try {
    const answer = await roads.invokeCommand("pick_source_files");
    await readShellSources(state, roads, parseSources(answer));
  } catch (error) {
    state.message = errorText(error);
  } finally {
    state.adding = false;
  }
}

/** Files dropped on the window: refused (tokens given back) while the workspace is busy. */
export async function dropSources<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G> & ShellBridge,
  sources: readonly Source[],
): Promise<void> {
  if (isBusy(state)) {
    for (const source of sources) await releaseToken(roads.invokeCommand, source.token);
    return;
  }
  state.adding = true;
  try {
    await readShellSources(state, roads, sources);
  } finally {
    state.adding = false;
  }
}

/** The bridge's `listenEvent`: resolves with the function that ends the subscription. */
export type ListenEvent = (
  name: string,
  handler: (event: { payload: unknown }) => void,
) => Promise<() => Promise<void> | void>;

/**
 * Subscribes to the shell's drop event; answers the function that drops the subscription.
 * A failure to subscribe (or to unsubscribe) is ignored.
 */
export function subscribeSourceDrops(listenEvent: ListenEvent, onDrop: (sources: Source[]) => void): () => void {
  let stop: (() => Promise<void> | void) | undefined;
  let dropped = false;
  const quietly = (end: () => Promise<void> | void) => {
    try {
      void Promise.resolve(end()).catch(() => {});
    } catch {
      // Already gone.
    }
  };
  listenEvent(SOURCE_DROP_EVENT, (event) => onDrop(parseSources(event?.payload))).then(
    (end) => {
      if (dropped) quietly(end);
      else stop = end;
    },
    () => {},
  );
  return () => {
    dropped = true;
    if (stop) quietly(stop);
    stop = undefined;
  };
}

/**
 * The assistant's "Keep": adds the edited files without a token. With `selectAll` exactly the
 * new items are selected; otherwise the first new item opens in the file editor. When nothing
 * was added the editor and selection return to what they were and the failure is thrown.
 */
export async function keepEditedVersions<G extends GifSource>(
  state: WorkspaceState,
  roads: AddRoads<G>,
  files: readonly File[],
  selectAll: boolean,
): Promise<Set<File>> {
  const editing = state.editing;
  const selection = [...state.selection];
  const added = await addFiles(state, roads, files);
  const ids = [...added.values()];
  if (ids.length === 0) {
    state.editing = editing;
    state.selection = selection;
    throw new Error(state.message.trim() || WORKSPACE_MSG.keepFailed);
  }
  if (selectAll) state.selection = ids;
  else state.editing = ids[0]!;
  return new Set(added.keys());
}
