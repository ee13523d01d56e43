// "/interface-licenses.txt": the notices of the libraries bundled into the interface, written
// at build time, naming the codec modules' own texts under "/codec-licenses/".

export interface BundledPackage {
  name: string;
  version: string;
  license: string;
  text: string;
}

// The npm package a bundled module belongs to, from its file path.
export function packageOf(moduleId: string): string | undefined {
  const path = moduleId.replace(/\\/g, "/").replace(/\?.*$/, "");
  const at = path.lastIndexOf("/node_modules/");
  if (at < 0) return undefined;
  const parts = path.slice(at + "/node_modules/".length).split("/");
  return parts[0].startsWith("@") ? `${parts[0]}/${parts[1]}` : parts[0];
}

export function renderInterfaceLicenses(packages: readonly BundledPackage[], codecTexts: readonly string[]): string {
  const sorted = [...packages].sort((a, b) => a.name.localeCompare(b.name));
  const head = [
    "Vantrel interface — notices of the libraries built into it.",
    "",
    "The codec modules (WebP, AVIF, MP3) carry their own notices:",
    ...[...codecTexts].sort().map((name) => `  /codec-licenses/${name}`),
    "",
  ];
  const body = sorted.map(
    (p) => `${"=".repeat(72)}\n${p.name} ${p.version} (${p.license})\n${"=".repeat(72)}\n\n${p.text.trim()}\n`,
  );
  return [...head, ...body].join("\n");
}
