import { describe, expect, it } from "vitest";
import {
  addFiles,
  dropSources,
  keepEditedVersions,
  pickFiles,
  readShellSources,
  subscribeSourceDrops,
} from "./add-files";
import { WORKSPACE_MSG } from "../messages";
import { initialWorkspaceState } from "../state";
import { fakeRoads, heldItem, MiB, sizedFile, videoProbe, wavProbe } from "../test-support";

describe("addFiles", () => {
  it("classifies each file and builds its item with default settings", async () => {
    const { roads } = fakeRoads({
      gifs: {
        "anim.gif": { width: 1000, height: 2000, frameCount: 12, duration: 1.2 },
        "one.gif": { width: 5, height: 5, frameCount: 1, duration: 0.1 },
      },
      stills: { "photo.jpg": "png", "pic.webp": "webp" },
      probes: { "clip.mov": videoProbe("QuickTime File Format"), "tone.wav": wavProbe },
    });
    const state = initialWorkspaceState();
    const files = ["anim.gif", "one.gif", "photo.jpg", "pic.webp", "clip.mov", "tone.wav"].map((name) =>
      sizedFile(name, 10),
    );
    const added = await addFiles(state, roads, files);
    expect(added.size).toBe(6);
    expect(state.message).toBe("");
    const [anim, one, photo, webp, clip, tone] = state.queue;
    expect(anim).toMatchObject({
      kind: "video",
      inputFormat: "GIF",
      audio: false,
      duration: 1.2,
      thumbnail: "data:image/png;base64,GIF",
    });
    expect(anim!.preview).toBeUndefined();
    expect(anim!.settings).toMatchObject({ format: "gif", mute: true, resizeMode: "width", width: 480 });
    expect(one).toMatchObject({ kind: "image", inputFormat: "GIF", duration: 0, settings: { format: "png" } });
    // A .jpg whose bytes are PNG: the sniffed format wins and types the copy.
    expect(photo).toMatchObject({ kind: "image", inputFormat: "PNG", settings: { format: "png", width: 800 } });
    expect(photo!.file.type).toBe("image/png");
    expect(webp!.settings.format).toBe("webp");
    expect(clip).toMatchObject({
      kind: "video",
      inputFormat: "QuickTime File Format",
      width: 1920,
      height: 1080,
      duration: 3,
      audio: true,
      frameRate: 30,
      videoBitrate: 900_000,
      audioBitrate: 128_000,
      audioRate: 48_000,
      audioChannels: 2,
      preview: "blob:media",
      thumbnail: "data:image/jpeg;base64,V",
      videoFormatNotice: "Original QuickTime File Format output is unavailable here; MP4 was selected instead.",
      settings: { format: "mp4", width: 1080, end: 3 },
    });
    expect(tone).toMatchObject({ kind: "audio", width: 0, height: 0, settings: { format: "wav", width: 640 } });
    expect(tone!.thumbnail).toBeUndefined();
    expect(state.selection).toEqual(state.queue.map((item) => item.id));
    expect(state.queue.every((item) => item.status === "Ready" && item.progress === 0 && item.cursor === 0)).toBe(true);
    expect(state.batchView).toBe(true);
    expect(state.adding).toBe(false);
  });

  it("shares the budget between the files of one call", async () => {
    const { roads } = fakeRoads({ probes: { "a.wav": wavProbe, "b.wav": wavProbe } });
    const state = initialWorkspaceState();
    const added = await addFiles(state, roads, [sizedFile("a.wav", 60 * MiB), sizedFile("b.wav", 50 * MiB)]);
    expect(added.size).toBe(1);
    expect(state.message).toBe(`b.wav: Error: ${WORKSPACE_MSG.budget}\n`);
  });

  it.each([
    ["an endless file", { ...wavProbe, duration: Infinity }, WORKSPACE_MSG.notFinite],
    ["an empty duration", { ...wavProbe, duration: 0 }, WORKSPACE_MSG.notFinite],
    ["no tracks", { ...wavProbe, tracks: [] }, WORKSPACE_MSG.tracksUndecodable],
    [
      "an undecodable audio track",
      { ...wavProbe, tracks: [{ ...wavProbe.tracks[0]!, decodable: false }] },
      WORKSPACE_MSG.tracksUndecodable,
    ],
    [
      "an undecodable HEVC video",
      { ...videoProbe(), tracks: [{ ...videoProbe().tracks[0]!, codec: "hevc", decodable: false }] },
      WORKSPACE_MSG.hevcUndecodable,
    ],
    [
      "a probe failure",
      new TypeError("Input has an unsupported or unrecognizable format."),
      "Input has an unsupported or unrecognizable format.",
    ],
  ])("refuses %s with one line of the message line", async (_, probe, sentence) => {
    const { roads } = fakeRoads({ probes: { "m.bin": probe } });
    const state = initialWorkspaceState();
    state.queue.push(heldItem("kept"));
    await addFiles(state, roads, [sizedFile("m.bin", 4)]);
    expect(state.queue).toHaveLength(1);
    expect(state.message).toBe(`m.bin: ${probe instanceof TypeError ? "TypeError" : "Error"}: ${sentence}\n`);
  });

  it("joins the stereo-audio notice and the container notice", async () => {
    const { roads } = fakeRoads({
      probes: { "iphone.mov": videoProbe("QuickTime File Format") },
      encodable: ["vp9", "opus", "avc"],
    });
    roads.preferStereoAudio = async (file) => new File([file], file.name);
    const state = initialWorkspaceState();
    await addFiles(state, roads, [sizedFile("iphone.mov", 4)]);
    expect(state.queue[0]!.videoFormatNotice).toBe(
      `${WORKSPACE_MSG.stereoAudio} Original QuickTime File Format output is unavailable here; WEBM was selected instead.`,
    );
  });

  it("keeps a video whose first frame cannot be drawn, without thumbnail", async () => {
    const { roads } = fakeRoads({ probes: { "v.webm": videoProbe("WebM") } });
    roads.videoThumbnail = async () => {
      throw new Error("no frame");
    };
    const state = initialWorkspaceState();
    await addFiles(state, roads, [sizedFile("v.webm", 4)]);
    expect(state.queue[0]).toMatchObject({ settings: { format: "webm" } });
    expect(state.queue[0]!.thumbnail).toBeUndefined();
    expect(state.queue[0]!.videoFormatNotice).toBeUndefined();
  });
});

describe("shell sources", () => {
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);

  it("releases the tokens of files that did not become items, keeps the others", async () => {
    const { roads, calls } = fakeRoads({
      stills: { "ok.png": "png" },
      shellFiles: { t1: png, t2: png, t3: "Choose a regular file" },
    });
    const state = initialWorkspaceState();
    await readShellSources(state, roads, [
      { token: "t1", name: "ok.png" },
      { token: "t2", name: "bad.png" },
      { token: "t3", name: "folder" },
      { token: "t4", name: "gone.mp4" },
    ]);
    expect(state.queue.map((item) => item.sourceToken)).toEqual(["t1"]);
    expect(state.queue[0]!.file.size).toBe(4);
    expect(calls.filter((call) => call.cmd === "release_source_file").map((call) => call.args?.token)).toEqual([
      "t2",
      "t3",
      "t4",
    ]);
    expect(state.message).toBe(
      [
        "bad.png: Error: Choose a static PNG, JPEG, WebP, AVIF or HEIC image.",
        "folder: Choose a regular file",
        "gone.mp4: Original location is unavailable",
      ].join("\n"),
    );
  });

  it("ignores a failing release", async () => {
    const { roads } = fakeRoads({ shellFiles: {} });
    const invoke = roads.invokeCommand;
    roads.invokeCommand = async (cmd, args) => {
      if (cmd === "release_source_file") throw "Source files unavailable";
      return invoke(cmd, args);
    };
    const state = initialWorkspaceState();
    await readShellSources(state, roads, [{ token: "x", name: "x.wav" }]);
    expect(state.message).toBe("x.wav: Original location is unavailable");
  });

  it("picking: cancelled dialog adds nothing; a failed dialog shows the shell's sentence", async () => {
    const { roads } = fakeRoads();
    const state = initialWorkspaceState();
    roads.invokeCommand = async () => [];
    await pickFiles(state, roads);
    expect(state.queue).toEqual([]);
    expect(state.message).toBe("");
    roads.invokeCommand = async () => {
      throw "Folder selection unavailable";
    };
    await pickFiles(state, roads);
    expect(state.message).toBe("Folder selection unavailable");
    expect(state.adding).toBe(false);
  });

  it("picking two files selects both and turns the batch view on", async () => {
    const { roads } = fakeRoads({ stills: { "a.png": "png", "b.png": "png" }, shellFiles: { a: png, b: png } });
    const invoke = roads.invokeCommand;
    roads.invokeCommand = async (cmd, args) =>
      cmd === "pick_source_files"
        ? [
            { token: "a", name: "a.png" },
            { token: "b", name: "b.png" },
          ]
        : invoke(cmd, args);
    const state = initialWorkspaceState();
    await pickFiles(state, roads);
    expect(state.selection).toHaveLength(2);
    expect(state.batchView).toBe(true);
    expect(state.editing).toBeNull();
  });

  it("a drop while exporting gives every token back and adds nothing", async () => {
    const { roads, calls } = fakeRoads({ stills: { "a.png": "png" }, shellFiles: { a: png } });
    const state = initialWorkspaceState();
    state.exporting = true;
    await dropSources(state, roads, [
      { token: "a", name: "a.png" },
      { token: "b", name: "b.png" },
    ]);
    expect(state.queue).toEqual([]);
    expect(calls).toEqual([
      { cmd: "release_source_file", args: { token: "a" } },
      { cmd: "release_source_file", args: { token: "b" } },
    ]);
    state.exporting = false;
    await dropSources(state, roads, [{ token: "a", name: "a.png" }]);
    expect(state.queue).toHaveLength(1);
    expect(state.adding).toBe(false);
  });

  it("subscribes to the drop event and drops the subscription", async () => {
    let handler: ((event: { payload: unknown }) => void) | undefined;
    let ended = 0;
    const got: unknown[] = [];
    const stop = subscribeSourceDrops(
      async (name, fn) => {
        expect(name).toBe("vantrel-source-drop");
        handler = fn;
        return () => {
          ended++;
        };
      },
      (sources) => got.push(sources),
    );
    await Promise.resolve();
    handler!({ payload: [{ token: "t", name: "n.mp4" }, { bogus: 1 }] });
    expect(got).toEqual([[{ token: "t", name: "n.mp4" }]]);
    stop();
    expect(ended).toBe(1);
    // A failed subscription is ignored.
    const never = subscribeSourceDrops(
      async () => {
        throw "unavailable";
      },
      () => {},
    );
    await Promise.resolve();
    never();
  });
});

describe("keepEditedVersions", () => {
  it("selects exactly the new items, or opens the first one", async () => {
    const { roads } = fakeRoads({ stills: { "e1.png": "png", "e2.png": "png" } });
    const state = initialWorkspaceState();
    state.queue.push(heldItem("old"));
    state.selection = ["old"];
    const kept = await keepEditedVersions(state, roads, [sizedFile("e1.png", 3), sizedFile("e2.png", 3)], true);
    expect(kept.size).toBe(2);
    expect(state.selection).toEqual(["id-1", "id-2"]);
    expect(state.queue.every((item) => item.sourceToken === undefined)).toBe(true);
    await keepEditedVersions(state, roads, [sizedFile("e1.png", 3)], false);
    expect(state.editing).toBe("id-3");
  });

  it("restores the editor and selection and throws when nothing was added", async () => {
    const { roads } = fakeRoads();
    const state = initialWorkspaceState();
    state.queue.push(heldItem("old"));
    state.selection = ["old"];
    state.editing = "old";
    await expect(keepEditedVersions(state, roads, [sizedFile("x.png", 3)], false)).rejects.toThrow(
      "x.png: Error: Choose a static PNG, JPEG, WebP, AVIF or HEIC image.",
    );
    expect(state.editing).toBe("old");
    expect(state.selection).toEqual(["old"]);
    await expect(keepEditedVersions(state, roads, [], false)).rejects.toThrow(WORKSPACE_MSG.keepFailed);
  });
});
