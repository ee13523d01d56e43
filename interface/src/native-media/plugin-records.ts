// The records exchanged with the native media plugin. On the desktop only `NativePlatform`
// travels, as {available: false}.

import type { Fit } from "../model/formats";

export interface NativePlatform {
  available: boolean;
  // The native platform's name; tested for "ios".
  platform?: string;
  // The engine's name as shown to the user.
  engine?: string;
  // Audio output formats of the engine; tested for "m4a".
  audioFormats?: string[];
}

export type NativeSourceKind = "video" | "audio" | "image";

// A source held by the native engine.
export interface NativeSource {
  sourceId: string;
  name?: string;
  kind?: NativeSourceKind;
  duration?: number;
  width?: number;
  height?: number;
  audioTracks?: number;
  sourceBytes?: number;
  audioRate?: number;
  audioChannels?: number;
}

export type NativeExportFormat = "mp4" | "m4a";

// One clip export, checked by `validateNativeExportJob` before it is sent.
export interface NativeExportJob {
  sourceId: string;
  start: number;
  end?: number;
  format?: NativeExportFormat;
  audioBitrate?: number;
  audioSampleRate?: number;
  audioChannels?: number;
  width?: number;
  height?: number;
  fit?: Fit;
  videoBitrate?: number;
  mute?: boolean;
}

// A layer of a photo export as the photo routine hands it over: the layer's own fields, with an
// image layer's file carried as `base64`.
export type NativePhotoLayer = Record<string, unknown>;

// One full-resolution photo export; sent unchecked.
export interface NativePhotoJob {
  sourceId: string;
  start: 0;
  width: number;
  height: number;
  fit: Fit;
  format: "png" | "jpg";
  photoQuality: number;
  photoLayers: NativePhotoLayer[];
}

// An output held by the engine; every `exportId` received is released once it is no longer used.
export interface NativeExport {
  exportId: string;
  bytes: number;
}

export interface NativePickResult {
  sources: NativeSource[];
  errors: { name: string; error: string }[];
}

export interface NativeShareResult {
  shareSheetOpened: boolean;
  shared: boolean;
}

// What the workspace keeps of the platform answer.
export interface NativeFacts {
  available: boolean;
  ios: boolean;
  m4a: boolean;
}
