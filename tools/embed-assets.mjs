#!/usr/bin/env node
// Turns the interface's build output into the table that the executable embeds:
//   assets.blob       every file Brotli-compressed (quality 11, 256 KiB window), one after
//                     another, followed by the shell's page script as plain text
//   assets_blob.S     the blob pulled into the executable with `.incbin`
//   assets_index.cpp  the paths with their place in the blob and their plain sizes, the script
//                     hashes and the nonce placeholders, and `embedded_table()` /
//                     `page_internals_script()`
// Pages get nonce placeholders on scripts loaded from an absolute web address and on style
// elements; the server replaces them per request.
//
// usage: node tools/embed-assets.mjs --dist interface/dist --internals src/app/page/internals.js
//                                    --out <dir> [--cache <dir>]
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import { promisify } from "node:util";
import zlib from "node:zlib";
import { availableParallelism } from "node:os";

// The compressions run side by side on libuv's pool; size it before its first use.
process.env.UV_THREADPOOL_SIZE ||= String(Math.max(4, availableParallelism()));

export const SCRIPT_NONCE_PLACEHOLDER = "__VANTREL_SCRIPT_NONCE__";
export const STYLE_NONCE_PLACEHOLDER = "__VANTREL_STYLE_NONCE__";

const brotli = promisify(zlib.brotliCompress);

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith("--") || argv[i + 1] === undefined) throw new Error(`bad argument: ${argv[i]}`);
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const need of ["dist", "out"]) if (!args[need]) throw new Error(`missing --${need}`);
  return args;
}

function listFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const full = join(dir, name);
    if (statSync(full).isDirectory()) out.push(...listFiles(full));
    else out.push(full);
  }
  return out;
}

export function scriptHash(bytes) {
  return `'sha256-${createHash("sha256").update(bytes).digest("base64")}'`;
}

// Adds the nonce placeholders and collects the hashes of the page's inline scripts.
export function preparePage(html) {
  const inlineHashes = [];
  let page = html.replace(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi, (whole, attrs, body) => {
    const src = /\bsrc\s*=\s*["']?([^"'\s>]+)/i.exec(attrs);
    if (!src) {
      inlineHashes.push(scriptHash(Buffer.from(body, "utf8")));
      return whole;
    }
    if (/^(https?:)?\/\//i.test(src[1]) && !/\bnonce\s*=/i.test(attrs)) {
      return `<script${attrs} nonce="${SCRIPT_NONCE_PLACEHOLDER}">${body}</script>`;
    }
    return whole;
  });
  page = page.replace(/<style\b([^>]*)>/gi, (whole, attrs) =>
    /\bnonce\s*=/i.test(attrs) ? whole : `<style${attrs} nonce="${STYLE_NONCE_PLACEHOLDER}">`,
  );
  return { page, inlineHashes };
}

// A 256 KiB window (Brotli's usual is 4 MiB). The decoder hands out bytes one ring buffer (one
// window) at a time, so the window sets how soon an answer can start and how evenly its pieces
// follow while it is sent, and the ring is most of what a request holds in memory. It costs
// about 1 % of the stored size (4 % on the largest codec module).
export const WINDOW_BITS = 18;

async function compress(bytes, cacheDir) {
  const key = `${createHash("sha256").update(bytes).digest("hex")}-w${WINDOW_BITS}`;
  const cached = cacheDir && join(cacheDir, `${key}.br`);
  if (cached && existsSync(cached)) return readFileSync(cached);
  const out = await brotli(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  if (cached) writeFileSync(cached, out);
  return out;
}

const cxx = (text) => JSON.stringify(text);

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const dist = resolve(args.dist);
  const out = resolve(args.out);
  if (!existsSync(join(dist, "index.html"))) {
    throw new Error(`${dist}/index.html not found: build the interface first (cd interface && npx vite build)`);
  }
  mkdirSync(out, { recursive: true });
  const cacheDir = args.cache ? resolve(args.cache) : join(out, "brotli-cache");
  mkdirSync(cacheDir, { recursive: true });

  const files = listFiles(dist)
    .map((full) => ({ full, path: "/" + relative(dist, full).split(sep).join("/") }))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));

  const pageHashes = [];
  const plain = files.map(({ full, path }) => {
    let bytes = readFileSync(full);
    if (path.endsWith(".html")) {
      const { page, inlineHashes } = preparePage(bytes.toString("utf8"));
      bytes = Buffer.from(page, "utf8");
      for (const hash of inlineHashes) pageHashes.push({ page: path, hash });
    }
    return { path, bytes };
  });

  // Global hashes: every script under /assets/, the start page's main script first.
  const startPage = readFileSync(join(dist, "index.html"), "utf8");
  const mainScript = /<script\b[^>]*\bsrc="([^"]+\.js)"/i.exec(startPage)?.[1];
  const scripts = plain.filter(({ path }) => path.startsWith("/assets/") && path.endsWith(".js"));
  scripts.sort((a, b) => (a.path === mainScript ? -1 : b.path === mainScript ? 1 : 0));
  const globalHashes = scripts.map(({ bytes }) => scriptHash(bytes));

  const compressed = await Promise.all(plain.map(({ bytes }) => compress(bytes, cacheDir)));

  const internals = args.internals && existsSync(args.internals) ? readFileSync(args.internals) : Buffer.alloc(0);
  if (args.internals && !existsSync(args.internals)) {
    console.warn(`embed-assets: ${args.internals} not found; the page script is empty`);
  }

  const chunks = [];
  let offset = 0;
  const entries = plain.map(({ path }, i) => {
    const entry = { path, offset, size: compressed[i].length, plainSize: plain[i].bytes.length };
    chunks.push(compressed[i]);
    offset += compressed[i].length;
    return entry;
  });
  const internalsOffset = offset;
  chunks.push(internals);
  offset += internals.length;
  const blobPath = join(out, "assets.blob");
  writeFileSync(blobPath, Buffer.concat(chunks));

  writeFileSync(
    join(out, "assets_blob.S"),
    `/* Generated by tools/embed-assets.mjs: the compressed interface files. */
  .section .rodata.vantrel_assets,"a"
  .balign 16
  .globl vantrel_assets_blob
  .hidden vantrel_assets_blob
  .type vantrel_assets_blob, @object
vantrel_assets_blob:
  .incbin ${cxx(blobPath)}
  .globl vantrel_assets_blob_end
  .hidden vantrel_assets_blob_end
vantrel_assets_blob_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
`,
  );

  const lines = [];
  lines.push("// Generated by tools/embed-assets.mjs from the interface's build output. Do not edit.");
  lines.push('#include "assets/asset_server.h"', "", "#include <cstddef>", "");
  lines.push('extern "C" const unsigned char vantrel_assets_blob[];', "");
  lines.push("namespace vantrel::assets {", "namespace {", "");
  lines.push("struct Entry { const char* path; std::size_t offset; std::size_t size; std::size_t plain_size; };");
  lines.push("constexpr Entry kEntries[] = {");
  for (const e of entries) lines.push(`    {${cxx(e.path)}, ${e.offset}u, ${e.size}u, ${e.plainSize}u},`);
  lines.push("};");
  lines.push("constexpr const char* kGlobalScriptHashes[] = {");
  for (const h of globalHashes) lines.push(`    ${cxx(h)},`);
  lines.push("    nullptr};");
  lines.push("struct PageHash { const char* page; const char* hash; };");
  lines.push("constexpr PageHash kPageHashes[] = {");
  for (const { page, hash } of pageHashes) lines.push(`    {${cxx(page)}, ${cxx(hash)}},`);
  lines.push("    {nullptr, nullptr}};");
  lines.push(`constexpr std::size_t kInternalsOffset = ${internalsOffset}u;`);
  lines.push(`constexpr std::size_t kInternalsSize = ${internals.length}u;`);
  lines.push("", "AssetTable build() {");
  lines.push("  AssetTable table;");
  lines.push(
    "  for (const auto& e : kEntries) table.insert(e.path, {vantrel_assets_blob + e.offset, e.size}, e.plain_size);",
  );
  lines.push("  for (auto h = kGlobalScriptHashes; *h; ++h) table.add_global_script_hash(*h);");
  lines.push("  for (auto p = kPageHashes; p->page; ++p) table.add_page_script_hash(p->page, p->hash);");
  lines.push(`  table.set_nonce_placeholders(${cxx(SCRIPT_NONCE_PLACEHOLDER)}, ${cxx(STYLE_NONCE_PLACEHOLDER)});`);
  lines.push("  return table;", "}", "", "}  // namespace", "");
  lines.push("const AssetTable& embedded_table() {");
  lines.push("  static const AssetTable table = build();");
  lines.push("  return table;", "}", "");
  lines.push("std::string_view page_internals_script() {");
  lines.push("  return {reinterpret_cast<const char*>(vantrel_assets_blob) + kInternalsOffset, kInternalsSize};");
  lines.push("}", "", "}  // namespace vantrel::assets", "");
  writeFileSync(join(out, "assets_index.cpp"), lines.join("\n"));

  const plainTotal = plain.reduce((n, { bytes }) => n + bytes.length, 0);
  console.log(
    `embed-assets: ${entries.length} files, ${plainTotal} bytes -> ${internalsOffset} stored, ` +
      `${globalHashes.length} script hashes, ${pageHashes.length} page hashes`,
  );
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((error) => {
    console.error(`embed-assets: ${error.message}`);
    process.exit(1);
  });
}
