// The sample credits page, written at build time from the samples' provenance list.

export interface ProvenanceRecord {
  file: string;
  source: string;
  license: string;
  credit?: string;
  description?: string;
  derivedFrom?: string;
}

const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!);

const isWebAddress = (text: string) => /^https?:\/\//i.test(text);

// One list item per sample source, with its licence and the files taken from it.
export function renderSampleCredits(records: readonly ProvenanceRecord[]): string {
  const bySource = new Map<string, { license: string; credit?: string; files: string[] }>();
  for (const record of records) {
    const entry = bySource.get(record.source) ?? { license: record.license, credit: record.credit, files: [] };
    entry.files.push(record.file);
    bySource.set(record.source, entry);
  }
  const items = [...bySource].map(([source, { license, credit, files }]) => {
    const name = isWebAddress(source)
      ? `<a href="${escapeHtml(source)}" rel="noreferrer">${escapeHtml(source)}</a>`
      : escapeHtml(source);
    const by = credit ? ` · ${escapeHtml(credit)}` : "";
    return `      <li>${name}${by} — ${escapeHtml(license)} (${files.map(escapeHtml).join(", ")})</li>`;
  });
  if (items.length === 0) items.push("      <li>No sample media is bundled with this build.</li>");
  return `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <link rel="icon" type="image/png" href="/vantrel-icon.png" />
    <title>Vantrel sample media credits</title>
  </head>
  <body>
    <h1>Vantrel sample media credits</h1>
    <ul>
${items.join("\n")}
    </ul>
  </body>
</html>
`;
}
