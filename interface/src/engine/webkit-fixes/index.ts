// What the rest of the engine uses of the WebKitGTK remedies. The entry installs the start-up
// ones through install.ts, which does not come through here: this module also brings the Vorbis
// decoder and with it the media toolkit.
export { installWebKitFixes, isWebKitEngine } from "./start-up.ts";
export { installVorbisDecoder } from "./vorbis-decoder.ts";
export { SCALED_ENCODER_MARK, encodersScaleFrames, isPureScale, scaleNextEncoder } from "./encoder-scaling.ts";
