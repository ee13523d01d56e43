// Opening media files with the toolkit: what a file holds, and whether its first samples decode.
import {
  ALL_FORMATS,
  AudioSampleSink,
  MP3,
  BlobSource,
  Input,
  VideoSampleSink,
  type InputAudioTrack,
  type InputTrack,
  type InputVideoTrack,
} from "mediabunny";
import type { DecodeCheck, ProbeResult, ProbeTrack } from "../model/records.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";
import { audioStart } from "../workers/mp3/shared/frames.ts";
import { MP3_DECODER_DELAY, readMp3Gapless } from "../workers/mp3/shared/info-tag.ts";

/** An input over an in-memory file that accepts every container the toolkit reads. */
export function openInput(file: Blob): Input {
  return new Input({ source: new BlobSource(file), formats: ALL_FORMATS });
}

/** Runs `work` on an opened input and always releases the input afterwards. */
export async function withInput<T>(file: Blob, work: (input: Input) => Promise<T>): Promise<T> {
  const input = openInput(file);
  try {
    return await work(input);
  } finally {
    input.dispose();
  }
}

/** Enough bytes for the largest first frame (320 kb/s at 32 kHz with its padding byte). */
const MP3_FIRST_FRAME_BYTES = 1_441;

/**
 * `duration` without the MP3 encoder's end padding that the toolkit counts as sound. mediabunny
 * 1.66 takes the encoder delay from the LAME tag of the first frame and starts the sound after
 * it, but keeps every frame to the end, so outputs of such a source were longer than it by the
 * padding less the decoder's own 529 samples.
 */
async function withoutMp3EndPadding(file: Blob, duration: number): Promise<number> {
  const start = audioStart(new Uint8Array(await file.slice(0, 10).arrayBuffer()));
  const frame = new Uint8Array(await file.slice(start, start + MP3_FIRST_FRAME_BYTES).arrayBuffer());
  const gapless = readMp3Gapless(frame);
  if (!gapless) return duration;
  const rate = gapless.sampleRate;
  const samples = Math.round(duration * rate) - Math.max(0, gapless.padding - MP3_DECODER_DELAY);
  return Math.max(0, samples) / rate;
}

/** The toolkit's computed duration of the input, less an MP3's end padding. */
export async function mediaDuration(input: Input, file: Blob): Promise<number> {
  const duration = await input.computeDuration();
  if ((await input.getFormat()) !== MP3) return duration;
  return withoutMp3EndPadding(file, duration);
}

async function probeTrack(track: InputTrack): Promise<ProbeTrack | null> {
  const isVideo = track.isVideoTrack();
  if (!isVideo && !track.isAudioTrack()) return null;
  const statsPromise = track.computePacketStats().catch(() => null);
  const [codec, decodable, stats] = await Promise.all([
    track.getCodec(),
    track.canDecode().catch(() => false),
    statsPromise,
  ]);
  const probed: ProbeTrack = { type: isVideo ? "video" : "audio", codec: codec ?? null, decodable };
  if (stats && Number.isFinite(stats.averageBitrate)) probed.bitrate = Math.round(stats.averageBitrate);
  if (isVideo) {
    const video = track as InputVideoTrack;
    if (stats && Number.isFinite(stats.averagePacketRate)) probed.frameRate = stats.averagePacketRate;
    probed.width = await video.getDisplayWidth();
    probed.height = await video.getDisplayHeight();
  } else {
    const audio = track as InputAudioTrack;
    probed.sampleRate = await audio.getSampleRate();
    probed.channels = await audio.getNumberOfChannels();
  }
  return probed;
}

/** Container name, computed duration and the facts of every track, in the container's order. */
export async function probeMedia(file: Blob): Promise<ProbeResult> {
  return withInput(file, async (input) => {
    const tracks = await input.getTracks();
    const format = await input.getFormat();
    const duration = await mediaDuration(input, file);
    const probed = await Promise.all(tracks.map(probeTrack));
    return {
      inputFormat: format.name,
      duration,
      tracks: probed.filter((t): t is ProbeTrack => t !== null),
    };
  });
}

async function firstSampleDecodes(iterate: () => AsyncGenerator<{ close(): void }>): Promise<boolean> {
  try {
    for await (const sample of iterate()) {
      sample.close();
      return true;
    }
  } catch {
    return false;
  }
  return false;
}

/** Decodes the first sample of the primary video and audio track. */
export async function verifyDecodes(file: Blob): Promise<DecodeCheck> {
  return withInput(file, async (input) => {
    const video = await input.getPrimaryVideoTrack();
    const audio = await input.getPrimaryAudioTrack();
    let videoDecoded = false;
    let audioDecoded = false;
    if (video) {
      videoDecoded = await firstSampleDecodes(() => new VideoSampleSink(video).samples());
      if (!videoDecoded) throw new Error(MSG.videoNotDecoded);
    }
    if (audio) {
      audioDecoded = await firstSampleDecodes(() => new AudioSampleSink(audio).samples());
      if (!audioDecoded) throw new Error(MSG.audioNotDecoded);
    }
    if (!video && !audio) throw new Error(MSG.noMediaTracks);
    return { videoDecoded, audioDecoded };
  });
}
