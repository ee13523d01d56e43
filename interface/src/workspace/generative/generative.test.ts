import { afterEach, describe, expect, it, vi } from "vitest";
import {
  confirmDisabled,
  confirmLabel,
  createGenerativeEdits,
  initialGenerativeState,
  LIMIT_PAUSE_MS,
  offerLine,
  type GenerativeHost,
  type GenerativeOffer,
} from "./generative-run";
import {
  checkStatus,
  EDIT_TIMEOUT_MS,
  editedName,
  ImageEditLimited,
  providerLine,
  uploadSize,
} from "./image-edit-client";

interface Source {
  name: string;
}

const png = (bytes = 8) => new Blob([new Uint8Array(bytes)], { type: "image/png" });
const pngAnswer = () => new Response(png(), { status: 200, headers: { "content-type": "image/png" } });
const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
/** What the desktop shell answers for a path it does not have: its start page. */
const startPage = () => new Response("<!doctype html><html></html>", { headers: { "content-type": "text/html" } });

type Answer = (init: RequestInit) => Response | Promise<Response>;

/** An answer that never comes: the request ends only when its signal aborts. */
const never: Answer = (init) =>
  new Promise<Response>((_, reject) => init.signal!.addEventListener("abort", () => reject(init.signal!.reason)));

function setUp(answers: Answer[], scope = "a,b,c") {
  const state = initialGenerativeState<Source>();
  const log: Array<[string, string]> = [];
  const previews: File[] = [];
  const problems: Array<{ name: string; message: string }> = [];
  const announced: string[] = [];
  const requests: Array<{ method: string; body?: FormData }> = [];
  let scopeKey = scope;
  const host: GenerativeHost<Source> = {
    fetch: async (path, init) => {
      expect(path).toBe("/api/vantrel/image-edit");
      expect(init).toMatchObject({ cache: "no-store", redirect: "error" });
      requests.push({ method: init.method!, body: init.body as FormData | undefined });
      const next = answers.shift();
      if (!next) throw new Error("no more answers");
      return next(init);
    },
    uploadPicture: async () => ({ png: png(1234), width: 640, height: 480 }),
    imageSize: async () => ({ width: 640, height: 480 }),
    log: (place, detail) => log.push([place, detail]),
    setPlace: () => {},
    formatCount: (n) => n.toLocaleString("en-US"),
    scopeKey: () => scopeKey,
    blocked: () => state.busy,
    previewCount: () => previews.length,
    appendPreview: (preview) => previews.push(preview.file),
    addProblem: (problem) => problems.push(problem),
    announce: (text) => announced.push(text),
    objectUrl: () => "blob:x",
  };
  const edits = createGenerativeEdits(state, host);
  return { state, edits, log, previews, problems, announced, requests, setScope: (key: string) => (scopeKey = key) };
}

const sources = (n: number) => Array.from({ length: n }, (_, i) => ({ name: `photo-${i + 1}.jpg` }));

afterEach(() => {
  vi.useRealTimers();
});

describe("the access check", () => {
  it("in the desktop build ends at the start page's JSON error, with the confirm button disabled", async () => {
    const t = setUp([startPage]);
    await t.edits.offer(sources(1), "Replace the sky with a sunset.", "This edit needs a cloud image model.", false);
    const offer = t.state.offer!;
    expect(offer).toMatchObject({ checking: false, reason: "This edit needs a cloud image model." });
    expect(offer.mode).toBeUndefined();
    let parseError = "";
    try {
      JSON.parse("<!doctype html><html></html>");
    } catch (error) {
      parseError = (error as Error).message;
    }
    expect(offer.error).toBe(parseError);
    expect(offerLine(offer, "a,b,c")).toEqual({ text: parseError, role: "alert" });
    expect(confirmDisabled(offer, "a,b,c", false)).toBe(true);
    expect(t.log).toEqual([
      ["On device", "Checking generative edit access. Sent only a status request, without the prompt or media."],
      ["On device", parseError],
    ]);
    expect(t.requests).toEqual([{ method: "GET", body: undefined }]);
    t.edits.cancel();
    expect(t.state.offer).toBeNull();
  });

  it.each([
    ["mode demo", () => json({ mode: "demo" }), { mode: "demo" }],
    ["mode openai", () => json({ mode: "openai" }), { mode: "openai" }],
    ["another mode", () => json({ mode: "other" }), { error: "Generative editing is unavailable." }],
    ["403 with an error", () => json({ error: "Sign in first." }, 403), { error: "Sign in first." }],
    ["503", () => new Response("", { status: 503 }), { error: "Editing server returned HTTP 503." }],
    [
      "429",
      () => new Response("", { status: 429 }),
      { error: "The local editing server has reached its request limit." },
    ],
  ])("an answer of %s gives %j", async (_, answer, expected) => {
    const t = setUp([answer]);
    await t.edits.offer(sources(2), "p", "r", true);
    expect(t.state.offer).toMatchObject({ checking: false, ...expected });
    if ("mode" in expected)
      expect(t.log[1]).toEqual(["On device", `Editing available (${expected.mode}). Waiting for upload confirmation.`]);
  });

  it("gives up after 5 s and leaves the time-out as the error", async () => {
    vi.useFakeTimers();
    const t = setUp([never]);
    const done = t.edits.offer(sources(1), "p", "r", false);
    await vi.advanceTimersByTimeAsync(4_999);
    expect(t.state.offer!.checking).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(t.state.offer).toMatchObject({ checking: false, error: "The operation timed out." });
  });

  it("leaves nothing behind when the offer is cancelled while checking", async () => {
    let release: (r: Response) => void = () => {};
    const t = setUp([() => new Promise<Response>((resolve) => (release = resolve))]);
    const done = t.edits.offer(sources(1), "p", "r", false);
    t.edits.cancel();
    release(json({ mode: "demo" }));
    await done;
    expect(t.state.offer).toBeNull();
    expect(t.log).toHaveLength(1);
  });
});

describe("the confirmation box's texts", () => {
  const offer = (fields: Partial<GenerativeOffer<Source>>, n = 1): GenerativeOffer<Source> => ({
    sources: sources(n),
    prompt: "p",
    scope: "a",
    reason: "r",
    batch: n > 1,
    checking: false,
    ...fields,
  });
  it.each([
    [
      "a changed selection",
      offer({ mode: "demo" }, 2),
      "b",
      "Selection changed. Run the request again to review the current selection.",
      true,
    ],
    ["demo", offer({ mode: "demo" }, 2), "a", "Free demo. Rails returns grayscale previews locally.", false],
    [
      "openai, one image",
      offer({ mode: "openai" }),
      "a",
      "OpenAI will receive a copy of this image (up to 1536 px per side) and your prompt.",
      false,
    ],
    [
      "openai, three images",
      offer({ mode: "openai" }, 3),
      "a",
      "OpenAI will receive a copy of each listed image (up to 1536 px per side) and your prompt.",
      false,
    ],
    ["checking", offer({ checking: true }), "a", "Checking the editing server…", true],
    ["a failed check", offer({ error: "Nope." }), "a", "Nope.", true],
  ])("%s shows its line", (_, o, scope, text, disabled) => {
    expect(offerLine(o, scope)?.text).toBe(text);
    expect(confirmDisabled(o, scope, false)).toBe(disabled);
  });

  it.each([
    ["Run free demo", offer({ mode: "demo" }, 3)],
    ["Confirm premium edit", offer({ mode: "openai" })],
    ["Confirm 3 premium edits", offer({ mode: "openai" }, 3)],
    ["Confirm 2 premium edits", offer({}, 2)],
  ])("labels the confirm button “%s”", (label, o) => {
    expect(confirmLabel(o)).toBe(label);
  });

  it("keeps the confirm button disabled while the panel is blocked", () => {
    expect(confirmDisabled(offer({ mode: "demo" }), "a", true)).toBe(true);
  });
});

describe("running the edits", () => {
  const ready = async (answers: Answer[], n: number, mode = "openai", batch = n > 1) => {
    const t = setUp([() => json({ mode }), ...answers]);
    await t.edits.offer(sources(n), "Replace the sky with a sunset.", "This edit needs a cloud image model.", batch);
    return t;
  };
  const limited = () => new Response("", { status: 429 });

  it("uploads each image once with the form fields in order and announces the previews", async () => {
    const t = await ready([pngAnswer, pngAnswer], 2, "demo");
    await t.edits.run();
    const form = t.requests[1]!.body!;
    expect([...form.keys()]).toEqual(["image", "prompt", "confirmed", "mode"]);
    expect((form.get("image") as File).name).toBe("source.png");
    expect([form.get("prompt"), form.get("confirmed"), form.get("mode")]).toEqual([
      "Replace the sky with a sunset.",
      "true",
      "demo",
    ]);
    expect(t.previews.map((f) => f.name)).toEqual(["photo-1-demo.png", "photo-2-demo.png"]);
    expect(t.state).toMatchObject({
      message: "Grayscale demo · 2 of 2 ready",
      busy: false,
      running: false,
      status: "",
    });
    expect(t.announced).toEqual(["2 edited previews ready to review"]);
    expect(t.log).toContainEqual([
      "On device",
      "Submitting photo-1.jpg as source.png (640 × 480, 1,234 bytes) and prompt “Replace the sky with a sunset.”.",
    ]);
    expect(t.log).toContainEqual(["On device", "Received a 640 × 480 PNG preview (8 bytes)."]);
  });

  it("pauses 60 s after a 429 on a batch and retries that image once", async () => {
    vi.useFakeTimers();
    const t = await ready([limited, pngAnswer, pngAnswer], 2);
    const done = t.edits.run();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.state.status).toBe("Paused for the local server limit. Resuming in about a minute…");
    await vi.advanceTimersByTimeAsync(LIMIT_PAUSE_MS - 1);
    expect(t.requests).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(t.requests).toHaveLength(4);
    expect(t.state.message).toBe("AI edit · 2 of 2 ready");
    expect(t.problems).toEqual([]);
  });

  it("makes an image a problem after a second 429 on a batch, and at once on a single image", async () => {
    vi.useFakeTimers();
    const batch = await ready([limited, limited, pngAnswer], 2);
    const done = batch.edits.run();
    await vi.advanceTimersByTimeAsync(LIMIT_PAUSE_MS);
    await done;
    expect(batch.problems).toEqual([
      { name: "photo-1.jpg", message: "The local editing server has reached its request limit." },
    ]);
    expect(batch.state.message).toBe("AI edit · 1 of 2 ready");
    expect(batch.announced).toEqual([]);

    const single = await ready([limited], 1);
    await single.edits.run();
    expect(single.requests).toHaveLength(2);
    expect(single.problems).toEqual([
      { name: "photo-1.jpg", message: "The local editing server has reached its request limit." },
    ]);
    expect(single.state.message).toBe("AI edit · 0 of 1 ready");
  });

  it("numbers the image and pauses after a 429 on a batch that offers one image", async () => {
    vi.useFakeTimers();
    const t = await ready([limited, pngAnswer], 1, "openai", true);
    const statuses: string[] = [];
    const done = t.edits.run();
    statuses.push(t.state.status);
    await vi.advanceTimersByTimeAsync(0);
    statuses.push(t.state.status);
    await vi.advanceTimersByTimeAsync(LIMIT_PAUSE_MS);
    await done;
    expect(statuses).toEqual([
      "Editing image 1 of 1…",
      "Paused for the local server limit. Resuming in about a minute…",
    ]);
    expect(t.requests).toHaveLength(3);
    expect([t.state.message, t.problems]).toEqual(["AI edit · 1 of 1 ready", []]);
  });

  it("ends the run when “Stop remaining edits” is pressed during the pause, counting the images never sent", async () => {
    vi.useFakeTimers();
    const t = await ready([pngAnswer, limited], 3);
    const done = t.edits.run();
    await vi.advanceTimersByTimeAsync(0);
    expect(t.state).toMatchObject({
      running: true,
      status: "Paused for the local server limit. Resuming in about a minute…",
    });
    t.edits.stopRemaining();
    await done;
    expect(t.requests).toHaveLength(3);
    expect(t.state.message).toBe("AI edit · 1 of 3 ready · 2 stopped before submission");
    expect(t.state).toMatchObject({ running: false, stopRequested: false, busy: false });
  });

  it("does nothing when the selection changed since the offer", async () => {
    const t = await ready([pngAnswer], 1);
    t.setScope("other");
    await t.edits.run();
    expect(t.requests).toHaveLength(1);
    expect(t.state.offer).not.toBeNull();
  });

  it("turns a 175 s wait into the time-out sentence and goes on with the next image", async () => {
    vi.useFakeTimers();
    const t = await ready([never, pngAnswer], 2);
    const done = t.edits.run();
    await vi.advanceTimersByTimeAsync(EDIT_TIMEOUT_MS);
    await done;
    expect(t.problems).toEqual([
      { name: "photo-1.jpg", message: "The edit timed out. Check provider usage before submitting again." },
    ]);
    expect(t.state.message).toBe("AI edit · 1 of 2 ready");
  });

  it("ends quietly when the offer's panel cancels the run", async () => {
    const t = await ready([never], 2);
    const done = t.edits.run();
    await Promise.resolve();
    t.edits.cancel();
    await done;
    expect(t.problems).toEqual([]);
    expect(t.state).toMatchObject({ message: "", busy: false, running: false });
  });
});

describe("the answer rules", () => {
  it.each([
    ["200", new Response("", { status: 200 }), undefined],
    ["429", new Response("", { status: 429 }), new ImageEditLimited()],
    ["400 with an error", json({ error: "Prompt refused." }, 400), new Error("Prompt refused.")],
    ["500 without JSON", new Response("oops", { status: 500 }), new Error("Editing server returned HTTP 500.")],
    ["502 without an error", json({ other: 1 }, 502), new Error("Editing server returned HTTP 502.")],
  ])("status %s", async (_, response, error) => {
    if (error) await expect(checkStatus(response)).rejects.toThrow(error);
    else await expect(checkStatus(response)).resolves.toBeUndefined();
  });

  it.each([
    [
      {
        "X-Vantrel-Provider": "gpt-image",
        "X-Vantrel-total-tokens": "90",
        "X-Vantrel-input-tokens": "60",
        "X-Vantrel-output-tokens": "30",
      },
      200,
      "openai",
      "OpenAI · gpt-image · a.jpg. Returned an edited PNG. 90 API tokens (60 input, 30 output).",
    ],
    [
      { "X-Vantrel-total-tokens": "90", "X-Vantrel-input-tokens": "60" },
      200,
      "openai",
      "OpenAI · image edit · a.jpg. Returned an edited PNG. 90 API tokens (60 input, ? output).",
    ],
    [
      { "X-Vantrel-Provider": "local" },
      500,
      "demo",
      "OpenAI · local · a.jpg. No usable image returned. Token usage unavailable.",
    ],
    [{}, 200, "demo", undefined],
    [{}, 500, "openai", undefined],
  ] as const)("logs the provider line for headers %j and status %d in mode %s", (headers, status, mode, line) => {
    expect(providerLine(new Response(null, { status, headers }), mode, "a.jpg")).toBe(line);
  });

  it.each([
    [4000, 3000, 1536, 1152],
    [3000, 4000, 1152, 1536],
    [1000, 800, 1000, 800],
    [1536, 20, 1536, 20],
    [20000, 2, 1536, 1],
  ])("uploads %d × %d as %d × %d", (w, h, uw, uh) => {
    expect(uploadSize(w, h)).toMatchObject({ width: uw, height: uh });
  });

  it.each([
    ["City landscape.jpg", "demo", "City landscape-demo.png"],
    ["City.landscape.jpg", "openai", "City.landscape-ai-edit.png"],
    ["noext", "openai", "noext-ai-edit.png"],
  ] as const)("names the edit of %s in mode %s %s", (name, mode, edited) => {
    expect(editedName(name, mode)).toBe(edited);
  });
});
