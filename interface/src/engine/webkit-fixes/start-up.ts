// Remedies for defects of the WebKitGTK engine that runs the desktop window, installed once at
// start-up before any media work. Other engines are left alone. They patch the engine's own
// WebCodecs and audio classes and need nothing else; the Vorbis decoder, which plugs into the
// media toolkit, is registered when the toolkit loads (../media-toolkit.ts).
import { installAudioCopyFix } from "./audio-copy.ts";
import { installAudioOffsetFix } from "./audio-copy-offset.ts";
import { installVideoTimingReports } from "./video-timing.ts";
import { installEncoderScaling } from "./encoder-scaling.ts";
import { installAudioEncoderPieces } from "./audio-encoder-pieces.ts";
import { installAudioDecoderLead } from "./audio-decoder-lead.ts";
import { installOpusPreSkip } from "./opus-pre-skip.ts";

/** The engine of WebKitGTK (and Safari): WebKit without Chromium's engine. */
export function isWebKitEngine(userAgent: string = globalThis.navigator?.userAgent ?? ""): boolean {
  return /AppleWebKit/.test(userAgent) && !/Chrome|Chromium|Edg\//.test(userAgent);
}

export function installWebKitFixes(): void {
  if (!isWebKitEngine()) return;
  installAudioOffsetFix();
  installAudioCopyFix();
  installVideoTimingReports();
  installEncoderScaling();
  installAudioEncoderPieces();
  installOpusPreSkip();
  installAudioDecoderLead();
}
