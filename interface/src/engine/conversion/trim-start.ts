// Where a trim that keeps video starts. A start that falls inside a source frame keeps only the
// end of that frame: the toolkit gives it the time left until the next frame, a few microseconds
// when the start lies just before a frame boundary. Such a sliver is a frame nobody sees (a WebM
// output shows two frames at 0.000 s), and the web engine's encoders take their frame rate from
// the first frame's duration, so a 35 µs first frame made x264 budget every frame for 28,571 fps
// and the output came out grey. A trim therefore keeps the frames that begin inside it, as
// ffmpeg's trims do: it starts at the first frame that begins at or after the asked start, so the
// first frame is whole and the output is at most one frame shorter than asked.
import { EncodedPacketSink, type InputVideoTrack } from "../media-toolkit.ts";

/** The furthest a trim start moves to the next frame (sources of 10 fps and more). */
export const MAX_START_SHIFT_SECONDS = 0.1;
/** A start this close after a frame's own start is that frame's start. */
const ON_FRAME_SECONDS = 1e-6;

/** The start of the first frame that begins at or after `start`, given the frame shown at `start`. */
export function frameAlignedStart(start: number, shown: { timestamp: number; duration: number } | null): number {
  if (!shown || !(shown.duration > 0) || start - shown.timestamp <= ON_FRAME_SECONDS) return start;
  const next = shown.timestamp + shown.duration;
  return next > start && next - start <= MAX_START_SHIFT_SECONDS ? next : start;
}

/** The trim start of a conversion that keeps `track`'s video (see above). */
export async function alignedTrimStart(track: InputVideoTrack, start: number): Promise<number> {
  if (start <= 0) return start;
  const packet = await new EncodedPacketSink(track).getPacket(start, { metadataOnly: true }).catch(() => null);
  return frameAlignedStart(start, packet);
}
