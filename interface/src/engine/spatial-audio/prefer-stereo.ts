// Spatial-audio recordings from phones carry two sound tracks in one alternate group: a spatial
// one in a codec the web engine cannot decode (APAC) and a stereo AAC one that players use in
// its place. Such a file cannot be edited as it is, so it is handed on with the spatial track
// hidden and the stereo track enabled. The source file is never changed: the new file is made
// of slices of it and two small patches, and has its size, name and modification time.
import { CANDIDATE_EXTENSION, CANDIDATE_TYPES, HIDDEN_BOX_TYPE, SPATIAL_ENTRY, STEREO_ENTRY } from "./meta.ts";
import { scanTrackHeaders, type TrackHeaderEntry } from "./track-headers.ts";
import { readWithToolkit, type ContainerFacts, type ReadContainer } from "./toolkit.ts";

function isCandidate(file: File): boolean {
  return CANDIDATE_EXTENSION.test(file.name) || CANDIDATE_TYPES.includes(file.type);
}

function hasPlayableStereo(facts: ContainerFacts): boolean {
  if (facts.videoTracks !== 1 || facts.audioTracks.length !== 2) return false;
  const spatial = facts.audioTracks.find((track) => track.sampleEntry === SPATIAL_ENTRY);
  const stereo = facts.audioTracks.find((track) => track.sampleEntry === STEREO_ENTRY);
  return (
    spatial !== undefined && stereo !== undefined && stereo.codec === "aac" && stereo.channels === 2 && stereo.decodable
  );
}

function firstWithEntry(tracks: Map<number, TrackHeaderEntry>, code: string): TrackHeaderEntry | undefined {
  return [...tracks.values()].find((track) => track.sampleEntry === code);
}

/** The file with the spatial track hidden and the stereo track enabled, or the same file. */
export async function preferStereoAudio(file: File, readContainer: ReadContainer = readWithToolkit): Promise<File> {
  if (!isCandidate(file)) return file;
  const facts = await readContainer(file);
  if (!facts || !hasPlayableStereo(facts)) return file;
  const tracks = await scanTrackHeaders(file);
  const spatial = firstWithEntry(tracks, SPATIAL_ENTRY);
  const stereo = firstWithEntry(tracks, STEREO_ENTRY);
  if (!spatial || !stereo || spatial.group === 0 || spatial.group !== stereo.group) return file;

  const patches: Array<[number, Uint8Array]> = [
    [spatial.atom.start + 4, new TextEncoder().encode(HIDDEN_BOX_TYPE)],
    [stereo.flagsByte, Uint8Array.of(stereo.flags | 1)],
  ];
  patches.sort((a, b) => a[0] - b[0]);
  const parts: BlobPart[] = [];
  let position = 0;
  for (const [offset, bytes] of patches) {
    parts.push(file.slice(position, offset), bytes as Uint8Array<ArrayBuffer>);
    position = offset + bytes.length;
  }
  parts.push(file.slice(position));
  return new File(parts, file.name, { type: file.type || facts.mimeType, lastModified: file.lastModified });
}
