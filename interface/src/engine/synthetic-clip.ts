// A generated three-second clip (moving colours, a counter and a 440 Hz tone) for trying the
// program without a file of one's own.
import {
  AudioSample,
  AudioSampleSource,
  BufferTarget,
  CanvasSource,
  Output,
  Quality,
  WebMOutputFormat,
} from "./media-toolkit.ts";

const WIDTH = 640;
const HEIGHT = 360;
const FPS = 30;
const FRAMES = 90;
const SAMPLE_RATE = 48000;
/**
 * The tone goes to the encoder one Opus frame (20 ms) at a time: WebKitGTK's audio encoder gives
 * every packet the time and duration of the whole piece it was handed, so a longer piece would
 * leave the clip with packets that all start at 0 and last nothing.
 */
const AUDIO_PIECE_FRAMES = 960;

function makeCanvas(): {
  canvas: HTMLCanvasElement | OffscreenCanvas;
  context: OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;
} {
  const canvas: HTMLCanvasElement | OffscreenCanvas =
    typeof OffscreenCanvas !== "undefined"
      ? new OffscreenCanvas(WIDTH, HEIGHT)
      : Object.assign(document.createElement("canvas"), { width: WIDTH, height: HEIGHT });
  const context = canvas.getContext("2d") as OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D | null;
  if (!context) throw new Error("Canvas drawing is not available.");
  return { canvas, context };
}

/** The mono 440 Hz sine at amplitude 0.15 over 3 s at 48 kHz. */
export function syntheticTone(): Float32Array {
  const samples = new Float32Array((FRAMES / FPS) * SAMPLE_RATE);
  for (let n = 0; n < samples.length; n++) samples[n] = 0.15 * Math.sin((2 * Math.PI * 440 * n) / SAMPLE_RATE);
  return samples;
}

export async function makeSyntheticClip(): Promise<File> {
  const { canvas, context } = makeCanvas();
  const target = new BufferTarget();
  const output = new Output({ format: new WebMOutputFormat(), target });
  const video = new CanvasSource(canvas, { codec: "vp8", quality: new Quality({ bitrate: 700_000 }) });
  const audio = new AudioSampleSource({ codec: "opus", quality: new Quality({ bitrate: 64_000 }) });
  output.addVideoTrack(video, { frameRate: FPS });
  output.addAudioTrack(audio);
  await output.start();

  for (let i = 0; i < FRAMES; i++) {
    context.fillStyle = `hsl(${4 * i}, 60%, 25%)`;
    context.fillRect(0, 0, WIDTH, HEIGHT);
    context.fillStyle = "#ffffff";
    context.font = "32px sans-serif";
    context.fillText(`Vantrel • frame ${i}`, 30, 100);
    context.fillRect(6 * i, 220, 40, 40);
    await video.add(i / FPS, 1 / FPS);
  }

  const tone = syntheticTone();
  for (let start = 0; start < tone.length; start += AUDIO_PIECE_FRAMES) {
    const piece = new AudioSample({
      data: tone.slice(start, start + AUDIO_PIECE_FRAMES),
      format: "f32",
      numberOfChannels: 1,
      sampleRate: SAMPLE_RATE,
      timestamp: start / SAMPLE_RATE,
    });
    await audio.add(piece);
    piece.close();
  }

  video.close();
  audio.close();
  await output.finalize();
  return new File([target.buffer!], "synthetic-av.webm", { type: "video/webm" });
}
