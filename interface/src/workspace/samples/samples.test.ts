import { describe, expect, it, vi } from "vitest";
import { defaultSettings, newItem, stillSettings } from "../../model/defaults";
import type { MediaItem } from "../../model/media-item";
import { scenarios, type Scenario } from "./catalogue";
import { configureScenario } from "./configure-scenario";
import { loadSample, SAMPLE_TIMEOUT_MS } from "./load-sample";
import { sampleGroups } from "./sample-groups";
import { scenarioFiles } from "./scenario-files";
import { synthesiseWav } from "./wav";
import { workflowIcon, workflowLists } from "./workflow-list";

const byId = (id: string) => scenarios.find((s) => s.id === id)!;

function video(duration = 5.7): MediaItem {
  return newItem({
    id: "v",
    name: "City traffic camera footage.mp4",
    file: new File([], "City traffic camera footage.mp4"),
    kind: "video",
    inputFormat: "MP4",
    width: 1920,
    height: 1080,
    duration,
    audio: true,
    settings: defaultSettings(duration, 1920),
  });
}

function image(): MediaItem {
  return newItem({
    id: "i",
    name: "City landscape.jpg",
    file: new File([], "City landscape.jpg"),
    kind: "image",
    inputFormat: "JPEG",
    width: 1200,
    height: 800,
    duration: 0,
    audio: false,
    settings: stillSettings("jpg", 1200),
  });
}

describe("the catalogue", () => {
  it("holds fifteen workflows with unique ids, in the order the list shows", () => {
    expect(scenarios.map((s) => s.id)).toEqual([
      "catalog",
      "ai-optimize",
      "ai-sunset",
      "ai-batch-sunset",
      "square",
      "images-gif",
      "batch-video",
      "gif",
      "social",
      "audio",
      "strip-audio",
      "replace-audio",
      "extract",
      "captions",
      "mixed",
    ]);
  });

  it.each([
    [{ native: false, hosted: false }, ["ai-optimize", "ai-sunset", "ai-batch-sunset"], 12],
    [{ native: true, hosted: false }, ["catalog", "images-gif", "audio"], 6],
    [{ native: false, hosted: true }, ["ai-optimize", "images-gif", "audio"], 12],
  ])("suggests for %j", (edition, suggested, rest) => {
    const lists = workflowLists(edition);
    expect(lists.suggested.map((s) => s.id)).toEqual(suggested);
    expect(lists.rest).toHaveLength(rest);
    if (edition.native) {
      expect(lists.rest.map((s) => s.id)).toEqual(["square", "batch-video", "gif", "strip-audio", "extract", "mixed"]);
    }
  });

  it.each([
    ["ai-sunset", "sunset"],
    ["ai-batch-sunset", "image-play"],
    ["images-gif", "image-play"],
    ["catalog", "images"],
    ["gif", "film"],
    ["audio", "music"],
    ["mixed", "layers"],
  ])("gives %s the %s icon", (id, icon) => {
    expect(workflowIcon(byId(id))).toBe(icon);
  });
});

describe("configureScenario", () => {
  it("gives the GIF workflow on the traffic clip its trim, size, palette and headline", () => {
    const item = video(5.7);
    configureScenario(byId("gif"), [item], undefined);
    expect(item.settings).toMatchObject({
      format: "gif",
      resizeMode: "width",
      start: 0.5,
      end: 3.5,
      width: 400,
      gifFps: 10,
      gifColors: 128,
    });
    expect(item.cursor).toBe(0.5);
    expect(item.settings.layers).toEqual([
      expect.objectContaining({
        kind: "text",
        name: "Example headline",
        text: "A moment in the city",
        size: 7,
        color: "#ffffff",
        shadow: true,
        x: 50,
        y: 90,
        start: 0,
        end: 5.7,
      }),
    ]);
    expect(item.settings.layers![0]).not.toHaveProperty("anchor");
  });

  it("ends the trims at the clip's end when it is shorter", () => {
    const gif = video(2);
    const social = video(3);
    configureScenario(byId("gif"), [gif], undefined);
    configureScenario(byId("social"), [social], undefined);
    expect([gif.settings.end, social.settings.end]).toEqual([2, 3]);
  });

  it("makes every photo of the GIF workflow a 320 × 320 contained GIF frame, later rules winning", () => {
    const item = image();
    configureScenario(byId("images-gif"), [item], undefined);
    expect(item.settings).toMatchObject({
      format: "gif",
      resizeMode: "both",
      width: 320,
      height: 320,
      fit: "contain",
      gifColors: 128,
      gifDither: true,
      gifLoop: "forever",
      quality: 65,
    });
  });

  it.each([
    ["catalog", { format: "jpg", resizeMode: "width", width: 800, quality: 65 }],
    ["square", { format: "jpg", resizeMode: "both", width: 512, height: 512, fit: "cover", quality: 65 }],
  ])("sets %s photos to %j", (id, expected) => {
    const item = image();
    configureScenario(byId(id), [item], undefined);
    expect(item.settings).toMatchObject(expected);
  });

  it("leaves the photos of a workflow with a prompt as they came", () => {
    const item = image();
    const before = { ...item.settings };
    configureScenario(byId("ai-optimize"), [item], undefined);
    expect(item.settings).toEqual(before);
  });

  it.each([
    ["m4a", "m4a"],
    ["ogg", "ogg"],
    [undefined, "wav"],
  ] as const)("with the audio format %s the audio workflows export %s, mono at 64 kb/s", (given, format) => {
    for (const id of ["audio", "extract"]) {
      const item = video();
      configureScenario(byId(id), [item], given);
      expect(item.settings).toMatchObject({ format, audioPreset: "custom", audioBitrate: 64_000, audioChannels: 1 });
    }
  });

  it("mutes the soundtrack and, for the replacement, adds the generated melody as a replacing audio layer", () => {
    const strip = video();
    const replace = video();
    configureScenario(byId("strip-audio"), [strip], undefined);
    configureScenario(byId("replace-audio"), [replace], undefined);
    expect(strip.settings.mute).toBe(true);
    expect(strip.settings.layers ?? []).toEqual([]);
    expect(replace.settings.mute).toBe(true);
    const [layer] = replace.settings.layers!;
    expect(layer).toMatchObject({
      kind: "audio",
      name: "Replacement stereo melody",
      mode: "replace",
      gain: 1,
      offset: 0,
    });
    expect(layer).toMatchObject({ start: 0, end: 5.7 });
    const file = (layer as { file: File }).file;
    expect([file.name, file.type, file.size]).toEqual(["Replacement stereo melody.wav", "audio/wav", 1_152_044]);
  });

  it("adds the two timed captions", () => {
    const item = video();
    configureScenario(byId("captions"), [item], undefined);
    expect(item.settings.layers).toEqual([
      expect.objectContaining({
        kind: "subtitles",
        name: "Example captions",
        size: 6,
        color: "#ffffff",
        shadow: true,
        cues: [
          { start: 0, end: 2, text: "A moment in the city" },
          { start: 2, end: 5, text: "Watch the traffic go by" },
        ],
      }),
    ]);
  });

  it("leaves the batch videos at their defaults, with the cursor at the trim start", () => {
    const item = video();
    const before = { ...item.settings };
    configureScenario(byId("batch-video"), [item], "m4a");
    expect(item.settings).toEqual(before);
    expect(item.cursor).toBe(0);
  });
});

describe("generated WAV files", () => {
  const read = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const text = (bytes: Uint8Array, at: number) => String.fromCharCode(...bytes.slice(at, at + 4));

  it.each([
    [{ name: "m.wav", channels: 2, rate: 48000 }, 1_152_044],
    [{ name: "t.wav", channels: 1, rate: 22050, tone: true }, 264_644],
  ])("%j is six seconds of 16-bit PCM, %d bytes with its header", (spec, size) => {
    const bytes = synthesiseWav(spec);
    const view = read(bytes);
    expect(bytes.length).toBe(size);
    expect([text(bytes, 0), text(bytes, 8), text(bytes, 12), text(bytes, 36)]).toEqual([
      "RIFF",
      "WAVE",
      "fmt ",
      "data",
    ]);
    expect(view.getUint32(4, true)).toBe(size - 8);
    expect([view.getUint32(16, true), view.getUint16(20, true), view.getUint16(22, true)]).toEqual([
      16,
      1,
      spec.channels,
    ]);
    expect([view.getUint32(24, true), view.getUint32(28, true)]).toEqual([spec.rate, spec.rate * spec.channels * 2]);
    expect([view.getUint16(32, true), view.getUint16(34, true), view.getUint32(40, true)]).toEqual([
      spec.channels * 2,
      16,
      size - 44,
    ]);
  });

  it("fades in from silence and plays the melody a fifth higher on the second channel", () => {
    const rate = 48000;
    const bytes = synthesiseWav({ name: "m.wav", channels: 2, rate });
    const view = read(bytes);
    const sample = (frame: number, channel: number) => view.getInt16(44 + (frame * 2 + channel) * 2, true);
    expect([sample(0, 0), sample(0, 1)]).toEqual([0, 0]);
    // Frame 100 at t = 100/48000: the envelope is 20 t and the first note 261.63 Hz.
    const t = 100 / rate;
    const expected = (f: number) =>
      Math.trunc(20 * t * 0.22 * (Math.sin(2 * Math.PI * f * t) + 0.25 * Math.sin(4 * Math.PI * f * t)) * 32767);
    expect(sample(100, 0)).toBe(expected(261.63));
    expect(sample(100, 1)).toBe(expected(261.63 * 1.5));
    // The last frame is back near silence.
    expect(Math.abs(sample(6 * rate - 1, 0))).toBeLessThan(10);
  });
});

describe("scenarioFiles", () => {
  const served = (missing = "") => {
    const asked: string[] = [];
    const fetchFixture = vi.fn(async (name: string) => {
      asked.push(name);
      return name === missing ? new Response("no", { status: 404 }) : new Response(new Uint8Array([1, 2, 3]));
    });
    return { asked, fetchFixture };
  };
  const cutPhotos = async () => [
    new File([], "City landscape.jpg", { type: "image/jpeg" }),
    new File([], "City portrait.jpg", { type: "image/jpeg" }),
  ];
  const listed = (files: File[]) => files.map((f) => [f.name, f.type]);

  it.each([
    ["ai-sunset", [["City landscape.jpg", "image/jpeg"]], ["sample-image-1.jpg"]],
    [
      "ai-batch-sunset",
      [
        ["City landscape.jpg", "image/jpeg"],
        ["City portrait.jpg", "image/jpeg"],
      ],
      ["sample-image-1.jpg", "sample-image-2.jpg"],
    ],
    [
      "catalog",
      [
        ["City landscape.jpg", "image/jpeg"],
        ["City portrait.jpg", "image/jpeg"],
        ["City transparent badge.png", "image/png"],
      ],
      ["sample-image-1.jpg", "sample-image-2.jpg", "sample-image-3.png"],
    ],
    [
      "batch-video",
      [
        ["City traffic camera footage.mp4", "video/mp4"],
        ["City buses camera footage.mp4", "video/mp4"],
        ["City traffic stream camera footage.mp4", "video/mp4"],
      ],
      ["city-traffic.mp4", "city-buses.mp4", "city-traffic-stream.mp4"],
    ],
    ["captions", [["City traffic camera footage.mp4", "video/mp4"]], ["city-traffic.mp4"]],
    [
      "audio",
      [
        ["Vantrel sample music.mp3", "audio/mpeg"],
        ["Generated stereo melody.wav", "audio/wav"],
        ["Generated mono tone.wav", "audio/wav"],
      ],
      ["music.mp3"],
    ],
    [
      "mixed",
      [
        ["City landscape.jpg", "image/jpeg"],
        ["City portrait.jpg", "image/jpeg"],
        ["City traffic camera footage.mp4", "video/mp4"],
        ["Generated stereo melody.wav", "audio/wav"],
      ],
      ["city-traffic.mp4"],
    ],
  ])("%s loads %j", async (id, files, fetched) => {
    const { asked, fetchFixture } = served();
    const result = await scenarioFiles(byId(id), { fetchFixture, cutPhotos });
    expect(listed(result)).toEqual(files);
    expect(asked).toEqual(fetched);
  });

  it("fails the whole load on a missing shipped file", async () => {
    const { fetchFixture } = served("city-buses.mp4");
    await expect(scenarioFiles(byId("batch-video"), { fetchFixture, cutPhotos })).rejects.toThrow(
      new Error("Fixture unavailable: city-buses.mp4 (404)"),
    );
  });

  it("fetches shipped files one after another, and the photos together", async () => {
    let open = 0;
    let most = 0;
    const fetchFixture = async () => {
      most = Math.max(most, ++open);
      await new Promise((r) => setTimeout(r, 5));
      open--;
      return new Response("x");
    };
    await scenarioFiles(byId("batch-video"), { fetchFixture, cutPhotos });
    expect(most).toBe(1);
    await scenarioFiles(byId("catalog"), { fetchFixture, cutPhotos });
    expect(most).toBe(3);
  });
});

describe("loadSample", () => {
  const roads = (download: (address: string, room: number, signal: AbortSignal) => Promise<File>) => ({
    download: vi.fn(download),
    base: "vantrel://localhost/index.html",
    timeout: (ms: number) => {
      expect(ms).toBe(SAMPLE_TIMEOUT_MS);
      return new AbortController().signal;
    },
  });

  it("downloads the shipped file within the room and gives it the entry's name and type", async () => {
    const r = roads(async () => new File(["abc"], "whatever.bin"));
    const file = await loadSample("city-portrait", 5000, r);
    expect(r.download).toHaveBeenCalledWith("vantrel://localhost/fixtures/sample-image-2.jpg", 5000, expect.anything());
    expect([file.name, file.type, file.size]).toEqual(["sample-image-2.jpg", "image/jpeg", 3]);
  });

  it("refuses an id that is not in the list", async () => {
    await expect(
      loadSample(
        "nothing",
        1,
        roads(async () => new File([], "x")),
      ),
    ).rejects.toThrow("Choose a sample file from the list.");
  });

  it("names the sample in a failed download's sentence", async () => {
    const r = roads(async () => {
      throw new Error("This file would exceed the 100 MB workspace limit.");
    });
    await expect(loadSample("big-buck-bunny", 1, r)).rejects.toThrow(
      "Could not add Big Buck Bunny · MP4. This file would exceed the 100 MB workspace limit.",
    );
  });

  it("tells a sample that took longer than 20 s apart", async () => {
    const controller = new AbortController();
    const r = {
      ...roads(async () => {
        controller.abort();
        throw new DOMException("signal timed out", "TimeoutError");
      }),
      timeout: () => controller.signal,
    };
    await expect(loadSample("flower", 1, r)).rejects.toThrow(
      "Loading Flower close-up · MP4 took too long. Try again or choose another sample.",
    );
  });

  it("fetches the remote sample from its own address", async () => {
    const r = roads(async () => new File(["g"], "x.gif"));
    await loadSample("maximus", 10, r);
    expect(r.download.mock.calls[0]![0]).toMatch(/^https:\/\//);
    const ids = sampleGroups.flatMap((g) => g.samples.filter((s) => s.url).map((s) => s.id));
    expect(ids).toEqual(["maximus"]);
  });
});
