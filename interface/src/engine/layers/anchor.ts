// Where a box placed at one of the nine anchors lies in a frame.
import type { LayerAnchor } from "../../model/layer";

export function anchorPosition(
  anchor: LayerAnchor,
  padding: number,
  frameWidth: number,
  frameHeight: number,
  boxWidth: number,
  boxHeight: number,
): { x: number; y: number } {
  const [vertical, horizontal] = anchor.split("-");
  const mx = (frameWidth * padding) / 100;
  const my = (frameHeight * padding) / 100;
  const x =
    horizontal === "left" ? mx : horizontal === "right" ? frameWidth - mx - boxWidth : (frameWidth - boxWidth) / 2;
  const y =
    vertical === "top" ? my : vertical === "bottom" ? frameHeight - my - boxHeight : (frameHeight - boxHeight) / 2;
  return { x, y };
}

/** The anchor's horizontal part, as a canvas text alignment. */
export function anchorAlign(anchor: LayerAnchor): CanvasTextAlign {
  const horizontal = anchor.split("-")[1];
  return horizontal === "left" ? "left" : horizontal === "right" ? "right" : "center";
}
