// Settings requests while no test encodes are available: a request without a byte limit is laid
// over each image as it stands (a format, a width, the original dimensions need no measuring);
// a request with a limit cannot be answered without encoding and gets the panel's sentence.
import { plainCopy } from "./history.ts";
import { ASSISTANT_MESSAGES as MSG } from "./messages.ts";
import type { RunRecord, SettingsEdit, SettingsTests, TestedPatch } from "./seams.ts";

function untested(request: SettingsEdit): TestedPatch {
  if (request.target !== undefined) throw new Error(MSG.cannotRun);
  return { patch: { ...request.patch } };
}

/** The parts of one record's change, joined by " · ". */
function changeLine({ before, test }: RunRecord): string {
  const { patch } = test;
  const parts: string[] = [];
  const format = patch.format ?? before.format;
  if (format !== before.format) parts.push(`${before.format.toUpperCase()} → ${format.toUpperCase()}`);
  const mode = before.resizeMode ?? "width";
  if (patch.resizeMode === "original" && mode !== "original") parts.push("Keep original dimensions");
  else if (patch.resizeMode === "width" && (mode !== "width" || before.width !== patch.width)) {
    parts.push(`Resize to ${patch.width} px wide`);
  }
  return parts.length > 0 ? parts.join(" · ") : "Current settings already match";
}

function summary(records: readonly RunRecord[]): string {
  const lines = new Set(records.map(changeLine));
  const files = records.length === 1 ? "1 file" : `${records.length} files`;
  return `${files} · ${lines.size === 1 ? [...lines][0] : "Export settings updated"}`;
}

export const untestedSettings: SettingsTests = {
  async run(request, { items, batch }) {
    const test = untested(request);
    const records = items.map((source) => ({ source, before: plainCopy(source.settings), test }));
    const heading = batch
      ? `Applied settings to ${records.length} ${records.length === 1 ? "image" : "images"}`
      : "Applied settings to this file";
    const lines = records.map((record) => ({ name: batch ? record.source.name : undefined, text: changeLine(record) }));
    return { records, problems: [], applied: { heading, lines }, summary: summary(records) };
  },
  test: async (_item, request) => untested(request),
  summary,
};
