// How long a source's sound lasts. The toolkit (mediabunny 1.66) counts every coded frame to its
// end, also the part that the encoder marked as padding: an MP3's end padding (in the LAME tag
// of its first frame) and the end trim of an Ogg stream (its last granule position ends before
// the last packet does). Conversions of such sources came out longer than the sources.
import { MP3, OGG, type Input } from "./media-toolkit.ts";
import { MP3_DECODER_DELAY, audioStart, readMp3Gapless } from "../workers/mp3/index.ts";
import { lastGranule, oggSerial } from "./ogg-pages.ts";
import { opusPreSkip } from "./opus-head.ts";

/** Enough bytes for the largest first frame (320 kb/s at 32 kHz with its padding byte). */
const MP3_FIRST_FRAME_BYTES = 1_441;
/** The end of a file in which its last Ogg page is looked for (a page holds at most 65,307 bytes). */
const OGG_TAIL_BYTES = 65_536;
/** An end trim longer than this is no end trim: the stream is then left as the toolkit reads it. */
const MAX_END_TRIM_SECONDS = 0.25;
const OPUS_CLOCK = 48_000;

async function bytesOf(file: Blob, start: number, end: number): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(start, end).arrayBuffer());
}

/** `duration` less the padding after the encoder's own (the decoder's 529 samples are sound). */
async function mp3End(file: Blob, duration: number): Promise<number> {
  const start = audioStart(await bytesOf(file, 0, 10));
  const gapless = readMp3Gapless(await bytesOf(file, start, start + MP3_FIRST_FRAME_BYTES));
  if (!gapless) return duration;
  const rate = gapless.sampleRate;
  const samples = Math.round(duration * rate) - Math.max(0, gapless.padding - MP3_DECODER_DELAY);
  return Math.max(0, samples) / rate;
}

/** Where the last granule position of a single-stream Ogg file puts the end of its sound. */
async function oggEnd(input: Input, file: Blob, duration: number): Promise<number> {
  const track = await input.getPrimaryAudioTrack();
  const serial = oggSerial(await bytesOf(file, 0, 27));
  if (!track || serial === null) return duration;
  const granule = lastGranule(await bytesOf(file, Math.max(0, file.size - OGG_TAIL_BYTES), file.size), serial);
  if (granule === null) return duration;
  const codec = await track.getCodec();
  let end: number;
  if (codec === "opus") end = (granule - opusPreSkip((await track.getDecoderConfig())?.description)) / OPUS_CLOCK;
  else if (codec === "vorbis") end = granule / (await track.getSampleRate());
  else return duration;
  return end < duration && duration - end <= MAX_END_TRIM_SECONDS ? end : duration;
}

/** The toolkit's computed duration of the input, less what its encoder marked as padding at the end. */
export async function mediaDuration(input: Input, file: Blob): Promise<number> {
  const duration = await input.computeDuration();
  const format = await input.getFormat();
  if (format === MP3) return mp3End(file, duration);
  if (format === OGG) return oggEnd(input, file, duration);
  return duration;
}
