// Remedies for defects of the WebKitGTK engine that runs the desktop window, installed once at
// start-up before any media work. Other engines are left alone.
import { installAudioCopyFix } from "./audio-copy.ts";
import { installAudioOffsetFix } from "./audio-copy-offset.ts";
import { installVideoTimingReports } from "./video-timing.ts";
import { installEncoderScaling } from "./encoder-scaling.ts";
import { installAudioEncoderPieces } from "./audio-encoder-pieces.ts";
import { installAudioDecoderLead } from "./audio-decoder-lead.ts";
import { installVorbisDecoder } from "./vorbis-decoder.ts";
import { installOpusPreSkip } from "./opus-pre-skip.ts";

export { SCALED_ENCODER_MARK, encodersScaleFrames, isPureScale, scaleNextEncoder } from "./encoder-scaling.ts";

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
  installVorbisDecoder();
}
