// Opening media files with the toolkit: what a file holds, and whether its first samples decode.
import {
  ALL_FORMATS,
  AudioSampleSink,
  BlobSource,
  Input,
  VideoSampleSink,
  UnsupportedInputFormatError,
  type InputAudioTrack,
  type InputTrack,
  type InputVideoTrack,
  type VideoSample,
} from "./media-toolkit.ts";
import type { DecodeCheck, ProbeResult, ProbeTrack } from "../model/records.ts";
import { ENGINE_MESSAGES as MSG } from "./messages.ts";
import { mediaDuration } from "./media-duration.ts";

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

/**
 * A file the toolkit could not read, as the user reads it. The toolkit names an unknown
 * container by its own error class ("UnsupportedInputFormatError"), which is no kind for a user:
 * its sentence stays, as a plain error. Anything else it throws while reading a container's
 * structure is a file cut short or broken (a copy that stopped before its "moov" box reads
 * 'No "moov" box found; the file is invalid or incomplete.'), said in this program's words.
 */
function readFailure(error: unknown): Error {
  if (error instanceof UnsupportedInputFormatError) return new Error(MSG.unsupportedInput);
  return new Error(MSG.damagedInput, { cause: error });
}

/** `withInput` for work that only reads what the file holds: its failures read as `readFailure`. */
export async function readingInput<T>(file: Blob, work: (input: Input) => Promise<T>): Promise<T> {
  try {
    return await withInput(file, work);
  } catch (error) {
    throw readFailure(error);
  }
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
  return readingInput(file, async (input) => {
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

/** Whether the first sample decodes; `use` sees it before it is closed (a throw reads as "no"). */
async function firstSampleDecodes<Sample extends { close(): void }>(
  iterate: () => AsyncGenerator<Sample>,
  use?: (sample: Sample) => void,
): Promise<boolean> {
  try {
    for await (const sample of iterate()) {
      try {
        use?.(sample);
      } finally {
        sample.close();
      }
      return true;
    }
  } catch {
    return false;
  }
  return false;
}

/**
 * Decodes the first sample of the primary video and audio track, both at once. `useFirstFrame`
 * sees the first video frame before it is closed, so a caller that needs it does not start a
 * decoder of its own for it (each decoder of the web view is a pipeline of its own to set up).
 */
export async function verifyDecodes(file: Blob, useFirstFrame?: (frame: VideoSample) => void): Promise<DecodeCheck> {
  return withInput(file, async (input) => {
    const video = await input.getPrimaryVideoTrack();
    const audio = await input.getPrimaryAudioTrack();
    if (!video && !audio) throw new Error(MSG.noMediaTracks);
    const [videoDecoded, audioDecoded] = await Promise.all([
      video ? firstSampleDecodes(() => new VideoSampleSink(video).samples(), useFirstFrame) : false,
      audio ? firstSampleDecodes(() => new AudioSampleSink(audio).samples()) : false,
    ]);
    if (video && !videoDecoded) throw new Error(MSG.videoNotDecoded);
    if (audio && !audioDecoded) throw new Error(MSG.audioNotDecoded);
    return { videoDecoded, audioDecoded };
  });
}
