// The GIF 89a reader the player composes with: omggif's GifReader has exactly this shape.
export interface GifFrameInfo {
  x: number;
  y: number;
  width: number;
  height: number;
  delay: number; // centiseconds
  disposal: number;
  transparent_index: number | null;
}

export interface GifDecoder {
  width: number;
  height: number;
  numFrames(): number;
  frameInfo(index: number): GifFrameInfo;
  /** Writes the frame's RGBA pixels inside its rectangle of a full-size buffer, leaving transparent pixels untouched. */
  decodeAndBlitFrameRGBA(index: number, pixels: Uint8ClampedArray | Uint8Array): void;
}
