#!/usr/bin/env node
// Writes the licence texts of the codec modules that the interface embeds into
// interface/public/codec-licenses/, from the installed npm packages and from Debian's copyright
// files of the same libraries (packages libaom3, libavif15, libmp3lame0). The outputs are
// committed; run this again after a codec package changes.
//
// usage: node tools/embed-assets-licenses.mjs
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const modules = join(root, "interface", "node_modules");
const outDir = join(root, "interface", "public", "codec-licenses");

// Paragraphs of a Debian machine-readable copyright file, each a map of field -> value.
function parseCopyright(text) {
  return text.split(/\n\s*\n/).map((paragraph) => {
    const fields = {};
    let current;
    for (const line of paragraph.split("\n")) {
      if (/^\s/.test(line) && current) {
        fields[current] += "\n" + (line.trim() === "." ? "" : line.replace(/^ /, ""));
      } else {
        const m = /^([A-Za-z-]+):\s?(.*)$/.exec(line);
        if (m) fields[(current = m[1])] = m[2];
      }
    }
    return fields;
  });
}

function licenseText(paragraphs, name) {
  const found = paragraphs.find((p) => p.License && p.License.split("\n")[0] === name && !p.Files);
  if (!found) throw new Error(`licence ${name} not found`);
  return found.License.split("\n").slice(1).join("\n").trim() + "\n";
}

const read = (path) => readFileSync(path, "utf8");
const aom = parseCopyright(read("/usr/share/doc/libaom3/copyright"));
const aomMain = aom.find((p) => p.Files === "*");
const lame = parseCopyright(read("/usr/share/doc/libmp3lame0/copyright"));
const lameMain = lame.find((p) => p.Files === "*");

const texts = {
  "libaom-license.txt": `Copyright ${aomMain.Copyright}\n\n${licenseText(aom, "BSD-2-clause")}`,
  "libaom-patents.txt": aom[0].Comment.trim() + "\n",
  "libavif-license.txt": gunzipSync(readFileSync("/usr/share/doc/libavif15/LICENSE.gz")).toString("utf8"),
  "libwebp-bsd.txt": read(join(modules, "@jsquash/webp/codec/LICENSE.codec.md")),
  "LAME-LGPL-2.0.txt":
    `LAME\n${lameMain.Copyright.split("\n")
      .map((line) => "Copyright " + line.trim())
      .join("\n")}\n\n` +
    `LAME is free software under the GNU Library General Public License, version 2 or later:\n\n` +
    read("/usr/share/common-licenses/LGPL-2"),
  "jsquash-LICENSE.txt": read(join(modules, "@jsquash/webp/LICENSE")),
  "wasm-media-encoders-LICENSE.txt": read(join(modules, "wasm-media-encoders/LICENSE")),
  "wasm-feature-detect-LICENSE.txt": read(join(modules, "wasm-feature-detect/LICENSE")),
};

mkdirSync(outDir, { recursive: true });
for (const [name, text] of Object.entries(texts)) writeFileSync(join(outDir, name), text);
console.log(`wrote ${Object.keys(texts).length} licence texts to ${outDir}`);
