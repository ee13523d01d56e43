import { describe, expect, it } from "vitest";
import { PIXEL_EDIT_MESSAGES } from "../shared/messages";
import { handlePixelEdit } from "./handler";

describe("handlePixelEdit", () => {
  it("hands the edited buffer back, transferred, with the cutout's count", () => {
    const pixels = new Uint8Array([10, 10, 10, 255, 10, 10, 10, 255, 250, 0, 0, 255, 10, 10, 10, 255]).buffer;
    const { reply, transfer } = handlePixelEdit({ kind: "cutout", width: 2, height: 2, pixels }, () => {});
    expect(reply).toEqual({ pixels, background: 3 });
    expect(transfer).toEqual([pixels]);
    expect([...new Uint8Array(pixels)].filter((_, i) => i % 4 === 3)).toEqual([0, 0, 255, 0]);
  });

  it.each([
    ["no pixels", 0, 0, 0],
    ["a buffer shorter than the size", 2, 2, 12],
  ])("answers an error for %s", (_, width, height, bytes) => {
    const { reply, transfer } = handlePixelEdit(
      { kind: "enhance", width, height, pixels: new ArrayBuffer(bytes) },
      () => {},
    );
    expect(reply).toEqual({ error: `Error: ${PIXEL_EDIT_MESSAGES.badSize}` });
    expect(transfer).toEqual([]);
  });
});
