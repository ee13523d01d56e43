// Texts of the generative image edit: the offer box, the run's status lines and its failures.

export const GENERATIVE_MESSAGES = {
  boxTitle: "Premium conversion",
  reasonPremium: "This edit needs a cloud image model.",
  reasonCutout: "Local cutout could not isolate the subject in these images.",
  selectionChanged: "Selection changed. Run the request again to review the current selection.",
  demo: "Free demo. Rails returns grayscale previews locally.",
  openaiOne: "OpenAI will receive a copy of this image (up to 1536 px per side) and your prompt.",
  openaiMany: "OpenAI will receive a copy of each listed image (up to 1536 px per side) and your prompt.",
  checkingServer: "Checking the editing server…",
  cancel: "Cancel",
  runDemo: "Run free demo",
  confirm: (n: number) => (n === 1 ? "Confirm premium edit" : `Confirm ${n} premium edits`),
  stopRemaining: "Stop remaining edits",
  checkingAccess: "Checking generative edit access. Sent only a status request, without the prompt or media.",
  available: (mode: string) => `Editing available (${mode}). Waiting for upload confirmation.`,
  editing: (k: number, n: number, batch: boolean) => (batch ? `Editing image ${k} of ${n}…` : "Editing image…"),
  paused: "Paused for the local server limit. Resuming in about a minute…",
  unavailable: "Generative editing is unavailable.",
  limited: "The local editing server has reached its request limit.",
  httpStatus: (status: number) => `Editing server returned HTTP ${status}.`,
  tooLarge: "The image exceeds the 10 MB upload limit.",
  noImage: "The editing server did not return an image.",
  timedOut: "The edit timed out. Check provider usage before submitting again.",
  submitting: (name: string, w: number, h: number, bytes: string, prompt: string) =>
    `Submitting ${name} as source.png (${w} × ${h}, ${bytes} bytes) and prompt “${prompt}”.`,
  received: (w: number, h: number, bytes: string) => `Received a ${w} × ${h} PNG preview (${bytes} bytes).`,
  returned: "Returned an edited PNG.",
  noUsable: "No usable image returned.",
  usage: (total: string, input: string, output: string) => `${total} API tokens (${input} input, ${output} output)`,
  noUsage: "Token usage unavailable",
  provider: (provider: string, name: string, result: string, usage: string) =>
    `OpenAI · ${provider} · ${name}. ${result} ${usage}.`,
  summary: (demo: boolean, made: number, total: number, stopped: number) =>
    `${demo ? "Grayscale demo" : "AI edit"} · ${made} of ${total} ready` +
    (stopped > 0 ? ` · ${stopped} stopped before submission` : ""),
  ready: (n: number) => (n === 1 ? "Edited preview ready to review" : `${n} edited previews ready to review`),
};
