// The single sample files the add-files dialog's picker offers, by group.

export interface SampleEntry {
  id: string;
  label: string;
  /** Name of the shipped file and of the added file. */
  filename: string;
  mime: string;
  /** An outside address fetched instead of the shipped file. */
  url?: string;
}

export interface SampleGroup {
  label: string;
  samples: SampleEntry[];
}

/** The GIF service the one remote sample comes from. */
export const REMOTE_GIF_SERVICE = "GIF Host";

export const sampleGroups: readonly SampleGroup[] = [
  {
    label: "Video",
    samples: [
      { id: "big-buck-bunny", label: "Big Buck Bunny · MP4", filename: "big-buck-bunny.mp4", mime: "video/mp4" },
      { id: "city-traffic", label: "City traffic · MP4", filename: "city-traffic.mp4", mime: "video/mp4" },
      { id: "flower", label: "Flower close-up · MP4", filename: "flower.mp4", mime: "video/mp4" },
    ],
  },
  {
    label: "Animated GIF",
    samples: [
      {
        id: "maximus",
        label: `Are You Not Entertained? · ${REMOTE_GIF_SERVICE}`,
        filename: "are-you-not-entertained-maximus.gif",
        mime: "image/gif",
        // A reserved example address: the desktop page may reach only its own origin, so this
        // sample always ends at the refused request there.
        url: "https://media.gifhost.example/are-you-not-entertained-maximus.gif",
      },
      { id: "bouncing-ball", label: "Bouncing ball · GIF", filename: "bouncing-ball.gif", mime: "image/gif" },
      { id: "rotating-earth", label: "Rotating Earth · GIF", filename: "rotating-earth.gif", mime: "image/gif" },
    ],
  },
  {
    label: "Image",
    samples: [
      { id: "city-portrait", label: "City portrait · JPEG", filename: "sample-image-2.jpg", mime: "image/jpeg" },
      {
        id: "transparent-badge",
        label: "Transparent city badge · PNG",
        filename: "sample-image-3.png",
        mime: "image/png",
      },
      { id: "grapefruit", label: "Grapefruit slice · JPEG", filename: "grapefruit.jpg", mime: "image/jpeg" },
    ],
  },
  {
    label: "Audio",
    samples: [
      { id: "music", label: "Music clip · MP3", filename: "music.mp3", mime: "audio/mpeg" },
      { id: "t-rex-roar", label: "T. rex roar · MP3", filename: "t-rex-roar.mp3", mime: "audio/mpeg" },
    ],
  },
];

export function findSample(id: string): SampleEntry | undefined {
  for (const { samples } of sampleGroups) {
    const found = samples.find((sample) => sample.id === id);
    if (found) return found;
  }
  return undefined;
}
