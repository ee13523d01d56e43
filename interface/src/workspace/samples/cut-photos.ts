// Photos cut from the traffic clip: frames at 0.5 s and 2 s scaled to 1,200 px wide and
// cover-fitted, centred, into 1200 × 800 and 600 × 900 (a third, round-masked 720 × 720 frame
// at 3.5 s belongs to the same set but no workflow uses it).
import { createCanvas, encodeCanvas, releaseCanvas, renderSourceFrame } from "../../engine/still";

const CLIP_SIZE = { width: 1920, height: 1080, duration: 5 };
const WIDTH = 1200;

interface Cut {
  at: number;
  width: number;
  height: number;
  name: string;
  format: "jpg" | "png";
  round?: boolean;
}

export const PHOTO_CUTS: readonly Cut[] = [
  { at: 0.5, width: 1200, height: 800, name: "City landscape.jpg", format: "jpg" },
  { at: 2, width: 600, height: 900, name: "City portrait.jpg", format: "jpg" },
  { at: 3.5, width: 720, height: 720, name: "City transparent badge.png", format: "png", round: true },
];

/** Where a picture of that size lands when it covers the box, centred. */
export function coverRect(width: number, height: number, boxWidth: number, boxHeight: number) {
  const scale = Math.max(boxWidth / width, boxHeight / height);
  const w = width * scale;
  const h = height * scale;
  return { x: (boxWidth - w) / 2, y: (boxHeight - h) / 2, width: w, height: h };
}

async function cut(clip: File, { at, width, height, name, format, round }: Cut): Promise<File> {
  const item = { kind: "video" as const, inputFormat: "MP4", file: clip, ...CLIP_SIZE };
  const frame = await renderSourceFrame(item, at, WIDTH);
  const canvas = createCanvas(width, height);
  try {
    const context = canvas.getContext("2d")!;
    if (round) {
      context.beginPath();
      context.arc(width / 2, height / 2, 0.42 * width, 0, 2 * Math.PI);
      context.clip();
    }
    const place = coverRect(frame.width, frame.height, width, height);
    context.drawImage(frame, place.x, place.y, place.width, place.height);
    const blob = await encodeCanvas(canvas, format);
    return new File([blob], name, { type: blob.type });
  } finally {
    releaseCanvas(frame);
    releaseCanvas(canvas);
  }
}

export async function cutPhotos(clip: File): Promise<File[]> {
  const photos: File[] = [];
  for (const entry of PHOTO_CUTS.slice(0, 2)) photos.push(await cut(clip, entry));
  return photos;
}
