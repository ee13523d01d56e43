import { describe, expect, it } from "vitest";
import { dragTargetId, edgeScrollDelta } from "./drag-reorder";

// Three rows of 100 px: a 0–100, b 100–200, c 200–300 (middles at 50, 150, 250).
const rows = ["a", "b", "c"].map((id, index) => ({ id, top: index * 100, bottom: index * 100 + 100 }));

describe("dragTargetId", () => {
  it.each([
    ["first row dragged above the second's middle", "a", 140, null],
    ["first row dragged to the second's middle", "a", 150, "b"],
    ["first row dragged into the third's lower half", "a", 280, "c"],
    ["last row dragged up past the second's middle", "c", 149, "b"],
    ["last row dragged into the second's lower half", "c", 160, null],
    ["last row dragged into the first's upper half", "c", 20, "a"],
    ["pointer over the dragged row itself", "b", 150, null],
    ["pointer below every row", "a", 420, null],
    ["pointer above every row", "c", -10, null],
  ])("%s", (_, dragged, y, expected) => {
    expect(dragTargetId(rows, dragged, y)).toBe(expected);
  });

  it("the first row that holds the pointer decides", () => {
    const touching = [
      { id: "a", top: 0, bottom: 100 },
      { id: "b", top: 100, bottom: 200 },
      { id: "c", top: 200, bottom: 300 },
    ];
    // y = 100 lies on a's bottom and b's top: a decides (dragged c is after it, y is below its middle).
    expect(dragTargetId(touching, "c", 100)).toBeNull();
  });
});

describe("edgeScrollDelta", () => {
  it.each([
    [641, 700, 18],
    [640, 700, 0],
    [300, 700, 0],
    [60, 700, 0],
    [59, 700, -18],
  ])("pointer at %d of a %d px window scrolls %d", (y, height, delta) => {
    expect(edgeScrollDelta(y, height)).toBe(delta);
  });
});
