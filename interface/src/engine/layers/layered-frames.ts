// The layered export's frames as samples for the encoder, with their layers. The first frame
// picks the road of all: the decoder's frames with the layers blended in (scaled by the encoder
// itself when the output is an even scale of the source and this engine's encoders scale), else
// every frame drawn into one reused canvas.
//
// Measured in the WebKitGTK 2.50 window, 10 s of 720p H.264 with a logo and a subtitle to MP4,
// medians of five, back to back (load 12–14): 1.26–1.31 s through the canvas and 0.63–0.71 s on
// the decoder's frames; resized to 960 px wide, 1.58–1.70 s through the canvas and 0.65–0.75 s
// scaled by the encoder. The same exports without layers took 0.59–0.70 s and 0.65–0.79 s.
import { VideoSample } from "../media-toolkit.ts";
import type { OutputFrame, OutputFrames } from "../still/index";
import { encodersScaleFrames, scaleNextEncoder } from "../webkit-fixes/index.ts";
import { frameLayers, type FrameLayers } from "./frame-layers";
import type { PreparedLayerSet } from "./prepare";

export interface LayeredFrames {
  /** The next frame with the layers showing at `time`, as a sample of that timing; the caller closes it. */
  next(time: number, timing: { timestamp: number; duration: number }): Promise<VideoSample>;
  /** Whether the frames keep the source's size for the encoder to scale (known after the first). */
  readonly scaled: boolean;
  close(): void;
}

type Road = { size: { width: number; height: number }; layers: FrameLayers; withdraw?: () => void } | "canvas";

export function layeredFrames(frames: OutputFrames, prepared: PreparedLayerSet): LayeredFrames {
  let road: Road | undefined;
  let canvas: HTMLCanvasElement | undefined;

  // Frames of the size the road was set for pass; the first frame sets it.
  const accepts = (frame: VideoFrame, size: { width: number; height: number }) => {
    const shown = { width: frame.displayWidth, height: frame.displayHeight };
    if (road === undefined) {
      const layers = frameLayers(prepared, shown.width, shown.height);
      const scaled = shown.width !== size.width || shown.height !== size.height;
      const withdraw =
        scaled && encodersScaleFrames()
          ? scaleNextEncoder({ fromWidth: frame.codedWidth, fromHeight: frame.codedHeight, ...size })
          : undefined;
      if (layers.accepts(frame) && (!scaled || withdraw))
        road = { size: shown, layers, ...(withdraw ? { withdraw } : {}) };
      else {
        layers.close();
        withdraw?.();
        road = "canvas";
      }
    }
    return (
      road !== "canvas" &&
      road.size.width === shown.width &&
      road.size.height === shown.height &&
      road.layers.accepts(frame)
    );
  };

  const read = async (): Promise<OutputFrame> => {
    const answer: OutputFrame = frames.nextFrame
      ? await frames.nextFrame(canvas, accepts)
      : { canvas: await frames.next(canvas) };
    canvas ??= answer.canvas;
    road ??= "canvas";
    return answer;
  };

  return {
    async next(time, timing) {
      const { frame, canvas: drawn } = await read();
      if (!frame) {
        // The encoder takes a copy of the canvas when the frame is added, so the next frame is
        // drawn into the same canvas; the reader decodes the next picture meanwhile.
        prepared.draw(drawn, time);
        return new VideoSample(drawn, timing);
      }
      const layered = await (road as Exclude<Road, "canvas">).layers.apply(frame, time).catch((error) => {
        frame.close();
        throw error;
      });
      if (layered !== frame) frame.close();
      return new VideoSample(layered, timing);
    },
    get scaled() {
      return road !== undefined && road !== "canvas" && road.withdraw !== undefined;
    },
    close() {
      if (road !== undefined && road !== "canvas") {
        road.layers.close();
        road.withdraw?.();
      }
    },
  };
}
