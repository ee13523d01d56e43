// Which video container a new video item exports to: the source's own MP4 or WebM when the web
// engine can encode it, else MP4, else WebM, with the notice that tells the user why; and the
// encoder probes behind that choice and behind the audio output types.

import { containerReplaced, WORKSPACE_MSG } from "../messages";

/** Codecs the encoder probes ask about. */
export type ProbedCodec = "avc" | "vp9" | "aac" | "opus";

/** Answers whether the web engine can encode a codec; a probe that throws counts as no. */
export type CanEncode = (codec: ProbedCodec) => Promise<boolean>;

const CONTAINERS = {
  mp4: { video: "avc", audio: "aac" },
  webm: { video: "vp9", audio: "opus" },
} as const satisfies Record<string, { video: ProbedCodec; audio: ProbedCodec }>;

export type VideoContainer = keyof typeof CONTAINERS;

export interface ContainerChoice {
  format: VideoContainer;
  /** Sentence for the item's notice, when the choice is not the source's own container. */
  notice?: string;
}

async function passes<C extends ProbedCodec>(canEncode: (codec: C) => Promise<boolean>, codec: C): Promise<boolean> {
  try {
    return (await canEncode(codec)) === true;
  } catch {
    return false;
  }
}

async function containerPasses(canEncode: CanEncode, format: VideoContainer, withAudio: boolean): Promise<boolean> {
  const { video, audio } = CONTAINERS[format];
  if (!(await passes(canEncode, video))) return false;
  return !withAudio || (await passes(canEncode, audio));
}

/** Picks the container for a probed video whose container is named `inputFormat`. */
export async function chooseVideoContainer(
  inputFormat: string,
  withAudio: boolean,
  canEncode: CanEncode,
): Promise<ContainerChoice> {
  const own = inputFormat.toLowerCase();
  if ((own === "mp4" || own === "webm") && (await containerPasses(canEncode, own, withAudio))) {
    return { format: own };
  }
  for (const format of ["mp4", "webm"] as const) {
    if (await containerPasses(canEncode, format, withAudio)) {
      return { format, notice: containerReplaced(inputFormat, format) };
    }
  }
  return { format: "webm", notice: WORKSPACE_MSG.noVideoEncoder };
}

/** Wraps a probe so each codec is asked once; a throwing probe is remembered as no. */
export function cachedCanEncode(probe: CanEncode): CanEncode {
  const answers = new Map<ProbedCodec, Promise<boolean>>();
  return (codec) => {
    let answer = answers.get(codec);
    if (!answer) {
      answer = passes(probe, codec);
      answers.set(codec, answer);
    }
    return answer;
  };
}

/** Which audio encoders the web engine has; a probe that throws counts as no. */
export async function audioEncoders(
  canEncode: (codec: "aac" | "opus") => Promise<boolean>,
): Promise<{ aac: boolean; opus: boolean }> {
  const [aac, opus] = await Promise.all([passes(canEncode, "aac"), passes(canEncode, "opus")]);
  return { aac, opus };
}
