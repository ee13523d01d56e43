// The files a sample workflow loads, in queue order: shipped samples fetched from "/fixtures/",
// WAV files synthesised on the spot and photos cut from the shipped traffic clip.
import type { Scenario } from "./catalogue";
import { SAMPLE_SOURCE } from "./catalogue";
import { generatedWav } from "./wav";

/** Reads one file under "/fixtures/" of the page's own origin. */
export type FetchFixture = (name: string) => Promise<Response>;
/** The first two photos cut from the traffic clip: landscape, then portrait. */
export type CutPhotos = (clip: File) => Promise<File[]>;

export interface ScenarioFileRoads {
  fetchFixture: FetchFixture;
  cutPhotos: CutPhotos;
}

const CLIP = { file: "city-traffic.mp4", name: "City traffic camera footage.mp4", type: "video/mp4" };
const PHOTOS = [
  { file: "sample-image-1.jpg", name: "City landscape.jpg", type: "image/jpeg" },
  { file: "sample-image-2.jpg", name: "City portrait.jpg", type: "image/jpeg" },
  { file: "sample-image-3.png", name: "City transparent badge.png", type: "image/png" },
];
const BATCH_VIDEOS = [
  CLIP,
  { file: "city-buses.mp4", name: "City buses camera footage.mp4", type: "video/mp4" },
  { file: "city-traffic-stream.mp4", name: "City traffic stream camera footage.mp4", type: "video/mp4" },
];
const MUSIC = { file: "music.mp3", name: `${SAMPLE_SOURCE} music.mp3`, type: "audio/mpeg" };

export const stereoMelody = (name = "Generated stereo melody.wav") => generatedWav({ name, channels: 2, rate: 48000 });
const monoTone = () => generatedWav({ name: "Generated mono tone.wav", channels: 1, rate: 22050, tone: true });

export function fixtureUnavailable(name: string, status: number): Error {
  return new Error(`Fixture unavailable: ${name} (${status})`);
}

async function shipped(fetchFixture: FetchFixture, entry: { file: string; name: string; type: string }) {
  const response = await fetchFixture(entry.file);
  if (!response.ok) throw fixtureUnavailable(entry.file, response.status);
  return new File([await response.blob()], entry.name, { type: entry.type });
}

export async function scenarioFiles(scenario: Scenario, roads: ScenarioFileRoads): Promise<File[]> {
  const { fetchFixture } = roads;
  const inTurn = async (entries: (typeof CLIP)[]) => {
    const files: File[] = [];
    for (const entry of entries) files.push(await shipped(fetchFixture, entry));
    return files;
  };
  if (scenario.id === "batch-video") return inTurn(BATCH_VIDEOS);
  switch (scenario.media) {
    case "audio":
      return [...(await inTurn([MUSIC])), stereoMelody(), monoTone()];
    case "images": {
      const photos = PHOTOS.slice(0, scenario.imageCount ?? PHOTOS.length);
      return Promise.all(photos.map((entry) => shipped(fetchFixture, entry)));
    }
    case "mixed": {
      const [clip] = await inTurn([CLIP]);
      return [...(await roads.cutPhotos(clip!)), clip!, stereoMelody()];
    }
    default:
      return inTurn([CLIP]);
  }
}
