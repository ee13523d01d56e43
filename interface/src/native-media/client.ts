import { invokeAnyCommand as invokeCommand, isDesktopShell, type InvokeCommand } from "../shell/bridge";
import { NATIVE_MEDIA_MESSAGES as M } from "./messages";
import type {
  NativeExport,
  NativeExportJob,
  NativeFacts,
  NativePhotoJob,
  NativePickResult,
  NativePlatform,
  NativeShareResult,
  NativeSource,
} from "./plugin-records";
import { validateNativeExportJob } from "./validate";

export const NATIVE_MEDIA_PREFIX = "plugin:native-media|";
export const SAMPLE_LIMIT = 30_000_000;

// Fields without a value are left out of every message.
function compact<T extends object>(fields: T): Partial<T> {
  const out: Partial<T> = {};
  for (const [key, value] of Object.entries(fields)) {
    if (value !== undefined && value !== null) (out as Record<string, unknown>)[key] = value;
  }
  return out;
}

// Calls one command of the plugin with its arguments wrapped as `payload`. Resolves with the
// command's answer or rejects with its failure (for this plugin a plain text).
export function invokeNativeMedia(
  command: string,
  payload: object = {},
  invoke: InvokeCommand = invokeCommand,
): Promise<unknown> {
  return invoke(NATIVE_MEDIA_PREFIX + command, { payload: compact(payload) });
}

// Reads a file as a data URL (the web view's FileReader).
export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === "string" ? resolve(reader.result) : reject(reader.error));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

export interface NativeMediaDeps {
  invoke: InvokeCommand;
  // True inside the desktop shell; outside it nothing native is asked.
  isDesktopShell: () => boolean;
  readDataUrl: (file: Blob) => Promise<string>;
}

function toExport(answer: unknown): NativeExport {
  const a = (answer ?? {}) as { exportId?: unknown; bytes?: unknown };
  return { exportId: String(a.exportId), bytes: Number(a.bytes) };
}

export function createNativeMedia(seams: Partial<NativeMediaDeps> = {}) {
  const deps: NativeMediaDeps = { invoke: invokeCommand, isDesktopShell, readDataUrl: readAsDataUrl, ...seams };
  const call = (command: string, payload: object = {}) => invokeNativeMedia(command, payload, deps.invoke);
  const readDataUrl = deps.readDataUrl;

  return {
    async platform(): Promise<NativePlatform> {
      if (!deps.isDesktopShell()) return { available: false };
      return (await call("get_platform")) as NativePlatform;
    },
    async pick(): Promise<NativePickResult> {
      return (await call("pick_media")) as NativePickResult;
    },
    // Hands a sample file that the interface holds to the engine; the size is checked before
    // any read.
    async importSample(file: File): Promise<NativeSource> {
      if (file.size > SAMPLE_LIMIT) throw new Error(M.sampleTooLarge);
      let dataUrl: string;
      try {
        dataUrl = await readDataUrl(file);
      } catch {
        throw new Error(M.sampleUnreadable);
      }
      const comma = dataUrl.indexOf(",");
      if (comma < 0) throw new Error(M.sampleUnreadable);
      return (await call("load_fixture", { base64: dataUrl.slice(comma + 1), name: file.name })) as NativeSource;
    },
    async fixture(kind?: string): Promise<NativeSource> {
      return (await call("load_fixture", { kind })) as NativeSource;
    },
    async thumbnail(
      sourceId: string | undefined,
      exportId: string | undefined,
      time = 0,
      width?: number,
      lossless = false,
    ): Promise<{ dataUrl: string }> {
      return (await call("thumbnail", { sourceId, exportId, time, width, lossless })) as { dataUrl: string };
    },
    async read(sourceId?: string, exportId?: string): Promise<{ base64: string; mime: string }> {
      return (await call("read_media", { sourceId, exportId })) as { base64: string; mime: string };
    },
    async export(job: NativeExportJob): Promise<NativeExport> {
      validateNativeExportJob(job);
      return toExport(await call("export_clip", job));
    },
    async exportPhoto(job: NativePhotoJob): Promise<NativeExport> {
      return toExport(await call("export_clip", job));
    },
    async cancel(): Promise<{ cancelRequested: boolean }> {
      return (await call("cancel_export")) as { cancelRequested: boolean };
    },
    async release(exportId: string): Promise<void> {
      await call("release_export", { exportId });
    },
    async store(base64: string, format: string): Promise<{ exportId: string }> {
      return (await call("store_export", { base64, format })) as { exportId: string };
    },
    async preview(sourceId?: string, exportId?: string): Promise<void> {
      await call("preview_media", { sourceId, exportId });
    },
    async share(exportId: string): Promise<NativeShareResult> {
      return (await call("share_export", { exportId })) as NativeShareResult;
    },
    async shareMany(exportIds: string[]): Promise<NativeShareResult> {
      return (await call("share_export", { exportIds })) as NativeShareResult;
    },
    async saveToPhotos(exportIds: string[]): Promise<void> {
      await call("save_to_photos", { exportIds });
    },
  };
}

export type NativeMediaClient = ReturnType<typeof createNativeMedia>;

// The interface's one client, over the shell bridge.
export const nativeMedia: NativeMediaClient = createNativeMedia();

export const NO_NATIVE_MEDIA: NativeFacts = Object.freeze({ available: false, ios: false, m4a: false });

// The three facts the workspace keeps from one platform answer.
export function nativeFactsOf(answer: unknown): NativeFacts {
  if (!answer || typeof answer !== "object") return NO_NATIVE_MEDIA;
  const p = answer as Partial<NativePlatform>;
  const available = p.available === true;
  return {
    available,
    ios: available && p.platform === "ios",
    m4a: Array.isArray(p.audioFormats) && p.audioFormats.includes("m4a"),
  };
}

// Asks the platform once; a failed query is ignored and leaves every fact false.
export async function loadNativeFacts(platform: () => Promise<NativePlatform>): Promise<NativeFacts> {
  try {
    return nativeFactsOf(await platform());
  } catch {
    return NO_NATIVE_MEDIA;
  }
}
