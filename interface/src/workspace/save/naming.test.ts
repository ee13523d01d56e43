import { describe, expect, it } from "vitest";
import {
  defaultFilenamePattern,
  expandFilenamePattern,
  filenameStem,
  loadFilenamePattern,
  planExportNames,
  planningGroup,
  sanitizeFilename,
  saveFilename,
  type NameableItem,
  type Naming,
} from "./naming";

const byteLength = (text: string) => new TextEncoder().encode(text).length;

describe("sanitizeFilename", () => {
  it.each([
    ["plain", "clip", "clip"],
    ["forbidden characters", 'a<b>c:d/e\\f|g?h*i"j', "a-b-c-d-e-f-g-h-i-j"],
    ["C0 controls and DEL", "a\tb\u0000c\u007fd", "a-b-c-d"],
    ["C1 controls", "a\u0085b\u009fc\u0080d", "a-b-c-d"],
    ["NFC", "Cafe\u0301", "Caf\u00e9"],
    ["leading and trailing dots and spaces", " ..clip.. ", "clip"],
    ["other white space", "\u00a0clip\u2003", "clip"],
    ["a dot behind white space at the start", "\u00a0.clip", "clip"],
    ["dots behind mixed white space", "\u3000 .\u00a0..hidden", "hidden"],
    ["only dots and spaces", ". . ..", "export"],
    ["empty", "", "export"],
    ["only white space", "\u00a0\u2003", "export"],
    ["device name", "con", "_con"],
    ["device name with dot", "Com1.tar", "_Com1.tar"],
    ["lpt0", "LPT0", "_LPT0"],
    ["longer stems are no device", "console", "console"],
    ["com10 is no device", "com10", "com10"],
    ["con-1 is no device", "con-1", "con-1"],
    ["inner dots stay", "a.b..c", "a.b..c"],
  ])("%s", (_, input, expected) => {
    expect(sanitizeFilename(input)).toBe(expected);
  });

  it.each([
    ["200 letters", "a".repeat(200), "a".repeat(150)],
    ["70 three-byte characters", "\u20ac".repeat(70), "\u20ac".repeat(60)],
    ["four-byte characters", "\u{1f600}".repeat(60), "\u{1f600}".repeat(45)],
  ])("cuts %s", (_, input, expected) => {
    const result = sanitizeFilename(input);
    expect(result).toBe(expected);
    expect(byteLength(result)).toBeLessThanOrEqual(180);
  });
});

describe("expandFilenamePattern", () => {
  it.each([
    ["default", "{name}-vantrel", "clip", 1, "mp4", "clip-vantrel"],
    ["index two digits", "{index}-{name}", "clip", 3, "mp4", "03-clip"],
    ["index past 99", "{index}-{name}", "clip", 100, "mp4", "100-clip"],
    ["format", "{name}.{format}", "clip", 1, "png", "clip.png"],
    ["every occurrence", "{name}{name}", "ab", 1, "gif", "abab"],
    ["case-sensitive", "{Name}-{NAME}", "clip", 1, "mp4", "{Name}-{NAME}"],
    ["placeholder inside the name is filled later", "{name}", "x{index}{format}", 7, "webm", "x07webm"],
    ["other braces stay", "{name}{}", "a", 1, "mp4", "a{}"],
    ["slash and colon", "a/b:c", "clip", 1, "mp4", "a-b-c"],
    ["dots and spaces", ". .", "clip", 1, "mp4", "export"],
    ["device name", "con", "clip", 1, "mp4", "_con"],
  ])("%s", (_, pattern, name, index, format, expected) => {
    expect(expandFilenamePattern(pattern, name, index, format)).toBe(expected);
  });
});

describe("filenameStem", () => {
  it.each([
    ["clip.mov", "clip"],
    ["archive.tar.gz", "archive.tar"],
    ["clip.", "clip."],
    [".mov", ""],
    ["README", "README"],
  ])("%s", (name, stem) => {
    expect(filenameStem(name)).toBe(stem);
  });
});

let nextId = 0;
function item(name: string, format: string, extra: Partial<NameableItem> & { imageMode?: string } = {}): NameableItem {
  nextId += 1;
  return {
    id: extra.id ?? `item-${nextId}`,
    name,
    kind: extra.kind ?? "video",
    settings: { format, imageMode: extra.imageMode },
  };
}

const naming = (template = defaultFilenamePattern, overrides: Record<string, string> = {}): Naming => ({
  template,
  overrides,
});

describe("planExportNames", () => {
  const cases: Array<[string, NameableItem[], Naming, string[]]> = [
    [
      "counters for equal names",
      [item("clip.mov", "mp4"), item("clip.mp4", "mp4"), item("clip.webm", "mp4")],
      naming(),
      ["clip-vantrel.mp4", "clip-vantrel (2).mp4", "clip-vantrel (3).mp4"],
    ],
    [
      "letter case counts as equal",
      [item("Clip.mov", "gif"), item("clip.mov", "gif")],
      naming(),
      ["Clip-vantrel.gif", "clip-vantrel (2).gif"],
    ],
    [
      "different extensions are different names",
      [item("clip.mov", "mp4"), item("clip.mov", "webm")],
      naming(),
      ["clip-vantrel.mp4", "clip-vantrel.webm"],
    ],
    [
      "index follows the list",
      [item("a.mov", "mp4"), item("b.mov", "mp4"), item("c.mov", "mp4")],
      naming("{index}-{name}"),
      ["01-a.mp4", "02-b.mp4", "03-c.mp4"],
    ],
    ["empty template falls back to the default", [item("a.mov", "mp4")], naming(""), ["a-vantrel.mp4"]],
    [
      "blank override falls back to the pattern",
      [item("a.mov", "mp4", { id: "x" })],
      naming("{name}-out", { x: "   " }),
      ["a-out.mp4"],
    ],
    [
      "override is a pattern too",
      [item("a.mov", "mp4"), item("b.mov", "mp4", { id: "y" })],
      naming("{name}", { y: " {index} " }),
      ["a.mp4", "02.mp4"],
    ],
    ["pattern of dots and spaces", [item("a.mov", "mp4")], naming(". . ."), ["export.mp4"]],
    ["pattern con", [item("a.mov", "mp4")], naming("con"), ["_con.mp4"]],
    ["a source named .mov", [item(".mov", "mp4")], naming(), ["-vantrel.mp4"]],
    [
      "image sequence leaves as zip, format stays png",
      [item("clip.mp4", "png", { imageMode: "sequence" })],
      naming("{name}-{format}"),
      ["clip-png.zip"],
    ],
    [
      "single still keeps its format",
      [item("clip.mp4", "png", { imageMode: "single" })],
      naming(),
      ["clip-vantrel.png"],
    ],
    [
      "an image item is never a sequence",
      [item("photo.jpg", "webp", { kind: "image", imageMode: "sequence" })],
      naming(),
      ["photo-vantrel.webp"],
    ],
    ["ico is never a sequence", [item("clip.mp4", "ico", { imageMode: "sequence" })], naming(), ["clip-vantrel.ico"]],
    ["200 letters before the extension", [item("a.mov", "mp4")], naming("b".repeat(200)), ["b".repeat(150) + ".mp4"]],
    ["70 three-byte characters", [item("a.mov", "mp4")], naming("\u20ac".repeat(70)), ["\u20ac".repeat(60) + ".mp4"]],
    [
      "a counter after a cut name",
      [item("a.mov", "mp4"), item("b.mov", "mp4")],
      naming("c".repeat(200)),
      ["c".repeat(150) + ".mp4", "c".repeat(150) + " (2).mp4"],
    ],
    [
      "a plain name that equals an earlier counter name",
      [item("a.mov", "mp4", { id: "p" }), item("a.mov", "mp4"), item("b.mov", "mp4", { id: "q" })],
      naming("{name}", { q: "a (2)" }),
      ["a.mp4", "a (2).mp4", "a (2) (2).mp4"],
    ],
  ];

  it.each(cases)("%s", (_, items, record, expected) => {
    const planned = planExportNames(items, record);
    expect(planned.map((entry) => entry.name)).toEqual(expected);
    expect(planned.map((entry) => entry.item)).toEqual(items);
  });

  it("numbers the hundredth item 100", () => {
    const items = Array.from({ length: 100 }, (_, index) => item(`f${index}.mov`, "mp4"));
    expect(planExportNames(items, naming("{index}-{name}"))[99]!.name).toBe("100-f99.mp4");
  });
});

describe("loadFilenamePattern", () => {
  it.each([
    ["stored pattern is used unchanged", { getItem: () => " {index} " }, " {index} "],
    ["missing", { getItem: () => null }, defaultFilenamePattern],
    ["empty", { getItem: () => "" }, defaultFilenamePattern],
    [
      "unreadable storage",
      {
        getItem: () => {
          throw new Error("denied");
        },
      },
      defaultFilenamePattern,
    ],
    ["no storage", undefined, defaultFilenamePattern],
  ])("%s", (_, storage, expected) => {
    expect(loadFilenamePattern(storage)).toBe(expected);
  });
});

describe("planningGroup", () => {
  const a = item("a.mov", "mp4");
  const b = item("b.mov", "mp4");
  const c = item("c.mov", "mp4");
  it("takes the save panel's items when the item is among them", () => {
    expect(planningGroup(b, [a, b], { queue: [a, b, c], selected: new Set() })).toEqual([a, b]);
  });
  it("takes the item and the selected items in queue order in a batch", () => {
    expect(planningGroup(c, [a], { queue: [a, b, c], selected: new Set([a.id]) })).toEqual([a, c]);
  });
  it("takes the item alone otherwise", () => {
    expect(planningGroup(c, [a])).toEqual([c]);
  });
});

describe("saveFilename", () => {
  it.each([
    ["the batch pattern", "pattern", "a", "{name}-{format}", { template: "{name}-{format}", overrides: { b: "old" } }],
    ["the file's own name", "file", "a", "new", { template: "{name}-vantrel", overrides: { a: "new", b: "old" } }],
    ["an empty own name goes back to the pattern", "file", "b", "", { template: "{name}-vantrel", overrides: {} }],
  ] as const)("%s", (_, mode, id, text, expected) => {
    const naming: Naming = { template: "{name}-vantrel", overrides: { b: "old" } };
    saveFilename(naming, id, mode, text);
    expect(naming).toEqual(expected);
  });
});
