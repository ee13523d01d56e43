import { describe, expect, it } from "vitest";
import { renderSampleCredits } from "./sample-credits";

describe("renderSampleCredits", () => {
  it("lists each source once with its licence and escapes the texts", () => {
    const page = renderSampleCredits([
      { file: "a.mp4", source: "https://media.example/a", license: "CC BY 3.0", credit: "A & B" },
      { file: "b.mp4", source: "https://media.example/a", license: "CC BY 3.0" },
      { file: "tone.mp3", source: "generated <locally>", license: "CC0" },
    ]);
    expect(page).toContain("<title>Vantrel sample media credits</title>");
    const items = page.match(/<li>.*<\/li>/g)!;
    expect(items).toEqual([
      '<li><a href="https://media.example/a" rel="noreferrer">https://media.example/a</a> · A &amp; B — CC BY 3.0 (a.mp4, b.mp4)</li>',
      "<li>generated &lt;locally&gt; — CC0 (tone.mp3)</li>",
    ]);
    expect(page).not.toMatch(/<script|<style/);
  });
});
