// What the media toolkit reads of a candidate file: its container and its tracks.
import { MP4, QTFF } from "../media-toolkit.ts";
import { readingInput } from "../probe.ts";

export interface SoundTrackFacts {
  /** The container's own code of the track's sample entry. */
  sampleEntry: string | null;
  codec: string | null;
  channels: number;
  decodable: boolean;
}

export interface ContainerFacts {
  mimeType: string;
  videoTracks: number;
  audioTracks: SoundTrackFacts[];
}

/** Null when the toolkit does not read the file as an ISO base media file (MP4 or QuickTime). */
export type ReadContainer = (file: Blob) => Promise<ContainerFacts | null>;

export const readWithToolkit: ReadContainer = (file) =>
  readingInput(file, async (input) => {
    if (!(await input.canRead())) return null;
    const format = await input.getFormat();
    if (format !== MP4 && format !== QTFF) return null;
    const [videos, sounds] = await Promise.all([input.getVideoTracks(), input.getAudioTracks()]);
    const audioTracks = await Promise.all(
      sounds.map(async (track): Promise<SoundTrackFacts> => {
        const entry = await track.getInternalCodecId();
        return {
          sampleEntry: typeof entry === "string" ? entry : null,
          codec: await track.getCodec(),
          channels: await track.getNumberOfChannels(),
          decodable: await track.canDecode().catch(() => false),
        };
      }),
    );
    return { mimeType: format.mimeType, videoTracks: videos.length, audioTracks };
  });
