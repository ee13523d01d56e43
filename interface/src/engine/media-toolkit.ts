// The media toolkit (mediabunny) as the engine uses it: every engine module reaches it through
// this module, never through the package itself. The toolkit is half a megabyte of script that
// the first screen does not need, so it loads with the first media work; and in the WebKitGTK
// window that first use must already see the Vorbis decoder the window puts in place of the
// engine's own, which is registered here, as the toolkit loads.
import { installVorbisDecoder, isWebKitEngine } from "./webkit-fixes/index.ts";

if (isWebKitEngine()) installVorbisDecoder();

export * from "mediabunny";
