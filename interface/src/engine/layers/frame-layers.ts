// Visual layers put on the decoder's own 4:2:0 frames, without a canvas for the picture: each
// look (the layers and texts showing) is drawn once on a transparent canvas and read back once,
// then blended into a copy of every frame that shows it. Frames where nothing shows pass as they
// are.
//
// Measured in the WebKitGTK 2.50 window, 300 frames of 720p H.264 (machine loaded, load ≈ 28):
// drawing the decoded frames into a canvas took 0.36 s beyond decoding (WebKit converts each
// frame to RGB in a converter pipeline of its own) and `new VideoFrame(canvas)` 0.09–0.11 s more
// (a read-back to BGRA, which the encoder converts back to I420); copying the frames out
// (`copyTo`) took 0.02–0.03 s and making frames of the copies 0.03–0.05 s.
import { context2d, createCanvas, releaseCanvas } from "../still/index";
import type { PreparedLayerSet } from "./prepare";
import {
  blendOverlay,
  isPlanarFormat,
  MATRIX_WEIGHTS,
  yuvOverlay,
  type PlanarFormat,
  type PlaneSpan,
  type YuvOverlay,
} from "./yuv-overlay";

export interface FrameLayers {
  /**
   * Whether layers can be put on `frame` here (else it goes through a canvas). Whatever shows at
   * its time, so that all frames of one source take one road.
   */
  accepts(frame: VideoFrame): boolean;
  /** `frame` with the layers showing at `time`: a new frame, or `frame` itself when nothing shows. */
  apply(frame: VideoFrame, time: number): Promise<VideoFrame>;
  close(): void;
}

/** The planes of a coded picture from the visible picture's top left corner on. */
function visiblePlanes(format: PlanarFormat, planes: readonly PlaneLayout[], visible: DOMRectReadOnly): PlaneSpan[] {
  const chromaBytes = format === "NV12" ? 2 : 1;
  return planes.map(({ offset, stride }, index) =>
    index === 0
      ? { offset: offset + visible.y * stride + visible.x, stride }
      : { offset: offset + (visible.y / 2) * stride + (visible.x / 2) * chromaBytes, stride },
  );
}

/** The layers of `prepared` on frames of `width` × `height`. */
export function frameLayers(prepared: PreparedLayerSet, width: number, height: number): FrameLayers {
  const canvas = createCanvas(width, height);
  const context = context2d(canvas, true);
  let drawn: { key: string; overlay: YuvOverlay | undefined } | undefined;
  let buffer: Uint8Array<ArrayBuffer> | undefined;

  const overlayFor = (look: string, time: number, frame: VideoFrame) => {
    const { matrix, fullRange } = frame.colorSpace;
    const key = JSON.stringify([look, matrix, fullRange]);
    if (drawn?.key !== key) {
      context.clearRect(0, 0, width, height);
      prepared.draw(canvas, time);
      const pixels = context.getImageData(0, 0, width, height).data;
      drawn = { key, overlay: yuvOverlay(pixels, width, height, MATRIX_WEIGHTS[matrix!]!, fullRange === true) };
    }
    return drawn.overlay;
  };
  return {
    accepts(frame) {
      const { colorSpace, format, visibleRect } = frame;
      const evenCorner = visibleRect !== null && visibleRect.x % 2 === 0 && visibleRect.y % 2 === 0;
      return isPlanarFormat(format) && evenCorner && colorSpace.matrix !== null && colorSpace.matrix in MATRIX_WEIGHTS;
    },
    async apply(frame, time) {
      const look = prepared.look(time);
      if (look === "") return frame;
      const overlay = overlayFor(look, time, frame);
      if (!overlay || !isPlanarFormat(frame.format)) return frame;
      // The copy keeps the whole coded picture, so that every frame reaches the encoder at one
      // coded size (decoders may pad the picture to whole macroblocks).
      const { codedWidth, codedHeight, format } = frame;
      const rect = { x: 0, y: 0, width: codedWidth, height: codedHeight };
      const size = frame.allocationSize({ rect });
      if (!buffer || buffer.byteLength < size) buffer = new Uint8Array(size);
      const planes = await frame.copyTo(buffer, { rect });
      const visible = frame.visibleRect!;
      blendOverlay(buffer, format, visiblePlanes(format, planes, visible), visible.width, visible.height, overlay);
      return new VideoFrame(buffer, {
        format,
        codedWidth,
        codedHeight,
        visibleRect: { x: visible.x, y: visible.y, width: visible.width, height: visible.height },
        timestamp: frame.timestamp,
        ...(frame.duration !== null ? { duration: frame.duration } : {}),
        colorSpace: frame.colorSpace.toJSON(),
        layout: planes,
      });
    },
    close() {
      drawn = undefined;
      buffer = undefined;
      releaseCanvas(canvas);
    },
  };
}
