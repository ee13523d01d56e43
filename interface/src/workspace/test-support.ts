// Fakes shared by the workspace's tests: engine roads that answer from tables, and a fake shell.
import type { ImageInfo, ProbeResult } from "../model/records";
import type { AddRoads, GifSource, ShellBridge } from "./add/add-files";
import type { ProbedCodec } from "./add/container";
import { newItem, stillSettings } from "../model/defaults";
import type { MediaItem } from "../model/media-item";

export const MiB = 1_048_576;

/** A file of `size` zero bytes. */
export function sizedFile(name: string, size: number, type = ""): File {
  return new File([new Uint8Array(size)], name, { type });
}

export const wavProbe: ProbeResult = {
  inputFormat: "WAVE",
  duration: 2,
  tracks: [{ type: "audio", codec: "pcm-s16", decodable: true, bitrate: 1_411_200, sampleRate: 44_100, channels: 2 }],
};

export function videoProbe(inputFormat = "MP4", withAudio = true): ProbeResult {
  return {
    inputFormat,
    duration: 3,
    tracks: [
      { type: "video", codec: "avc", decodable: true, bitrate: 900_000, frameRate: 30, width: 1920, height: 1080 },
      ...(withAudio
        ? [{ type: "audio" as const, codec: "aac", decodable: true, bitrate: 128_000, sampleRate: 48_000, channels: 2 }]
        : []),
    ],
  };
}

export interface FakeRoadsOptions {
  probes?: Record<string, ProbeResult | Error>;
  encodable?: ProbedCodec[];
  gifs?: Record<string, GifSource>;
  stills?: Record<string, "jpg" | "png" | "webp" | "avif" | "heic">;
  shellFiles?: Record<string, Uint8Array | string>;
}

export function fakeRoads(options: FakeRoadsOptions = {}) {
  let ids = 0;
  const calls: { cmd: string; args?: Record<string, unknown> }[] = [];
  const roads: AddRoads & ShellBridge = {
    openGif: async (file) => {
      const gif = options.gifs?.[(file as File).name];
      if (!gif) throw new Error("Not a GIF");
      return gif;
    },
    gifThumbnail: async () => "data:image/png;base64,GIF",
    sniffStillImage: async (file) => {
      const format = options.stills?.[(file as File).name];
      if (!format) throw new Error("Choose a static PNG, JPEG, WebP, AVIF or HEIC image.");
      return format;
    },
    loadImageInfo: async (): Promise<ImageInfo> => ({
      width: 800,
      height: 600,
      thumbnail: "data:image/png;base64,T",
      preview: "blob:still",
    }),
    preferStereoAudio: async (file) => file,
    probeMedia: async (file) => {
      const probe = options.probes?.[file.name];
      if (!probe) throw new Error("Input has an unsupported or unrecognizable format.");
      if (probe instanceof Error) throw probe;
      return probe;
    },
    canEncode: async (codec) => (options.encodable ?? ["avc", "vp9", "aac", "opus"]).includes(codec),
    videoThumbnail: async () => "data:image/jpeg;base64,V",
    objectUrl: () => "blob:media",
    newId: () => `id-${++ids}`,
    invokeCommand: async (cmd, args) => {
      calls.push({ cmd, args });
      if (cmd === "read_source_file") {
        const entry = options.shellFiles?.[String(args?.token)];
        if (entry === undefined) throw "Original location is unavailable";
        if (typeof entry === "string") throw entry;
        return entry.buffer;
      }
      if (cmd === "release_source_file") return null;
      throw `unexpected command ${cmd}`;
    },
  };
  return { roads, calls };
}

/** A ready image item holding `size` source bytes. */
export function heldItem(id: string, size = 0): MediaItem {
  return newItem({
    id,
    name: `${id}.png`,
    file: sizedFile(`${id}.png`, size, "image/png"),
    kind: "image",
    inputFormat: "PNG",
    width: 10,
    height: 10,
    duration: 0,
    audio: false,
    settings: stillSettings("png", 10),
  });
}
