// What the join dimensions panel shows and what each of its controls hands back. Pure.
import {
  editJoinDimension,
  evenJoinSide,
  recommendedSide,
  sideLimit,
  type JoinFrame,
  type JoinResize,
  type JoinResizeMode,
} from "../../engine/joins/index.ts";

export type Side = "width" | "height";

export interface DimensionsView {
  frame?: JoinFrame;
  resize?: JoinResize;
  fallback: JoinFrame;
  inputs: readonly { id: string; name: string; width: number; height: number }[];
  gif: boolean;
  maxSide: number;
  aspectLocked: boolean;
}

export interface PresetOption {
  value: string;
  label: string;
  disabled: boolean;
  side: number;
}

const title = (side: Side) => (side === "width" ? "Width" : "Height");

export function shownFrame(view: DimensionsView): { width: number; height: number } {
  return view.frame ?? view.resize ?? view.fallback;
}

const oneSide = (view: DimensionsView) => view.resize?.mode === "width" || view.resize?.mode === "height";

export function lockOn(view: DimensionsView): boolean {
  return view.aspectLocked || oneSide(view);
}

/** A new method from the select: none for the automatic canvas. */
export function methodChange(view: DimensionsView, mode: JoinResizeMode | ""): JoinResize | undefined {
  if (mode === "") return undefined;
  const { width, height } = shownFrame(view);
  const keepRatio = lockOn(view) && !oneSide(view) && view.resize?.aspectRatio !== undefined;
  return { mode, width, height, ...(keepRatio ? { aspectRatio: view.resize!.aspectRatio } : {}) };
}

/** A typed side: none when the value is not an integer of at least 2. */
export function typedSide(view: DimensionsView, side: Side, value: number): JoinResize | undefined {
  if (!Number.isInteger(value) || value < 2) return undefined;
  return editJoinDimension(shownFrame(view), view.resize, side, value, lockOn(view), view.gif);
}

export function presetOptions(view: DimensionsView, side: Side): PresetOption[] {
  const limit = sideLimit(side, view.gif, view.maxSide);
  const recommended = recommendedSide({
    side,
    fallback: view.fallback,
    shown: shownFrame(view),
    resize: view.resize,
    locked: lockOn(view),
    gif: view.gif,
    maxSide: view.maxSide,
  });
  const options: PresetOption[] = [
    { value: "recommended", label: `${recommended} px — Recommended`, disabled: false, side: recommended },
  ];
  for (const input of view.inputs) {
    const own = input[side];
    const v = evenJoinSide(own, view.gif);
    const outside = v < 2 || v > limit;
    let label = `${v} px — Match ${input.name} ${side}`;
    if (outside) label += " (outside output limits)";
    else if (v !== own) label += ` (adjusted from ${own} px)`;
    options.push({ value: input.id, label, disabled: outside, side: v });
  }
  return options;
}

/** The lock toggle: the new lock state and, when a choice exists, the choice that goes with it. */
export function lockToggle(view: DimensionsView): { locked: boolean; resize?: JoinResize } {
  const locked = !lockOn(view);
  if (!view.resize) return { locked };
  const { width, height } = shownFrame(view);
  const mode = oneSide(view) ? "fit" : view.resize.mode;
  return { locked, resize: { mode, width, height, ...(locked ? { aspectRatio: width / height } : {}) } };
}

export const sideLabel = (side: Side) => `${title(side)} · px`;
export const sideInputName = (side: Side) => `Joined output ${side}`;
export const presetsName = (side: Side) => `${title(side)} presets`;
export const canvasHint = (frame: { width: number; height: number }) =>
  `Output canvas · ${frame.width} × ${frame.height} px`;
