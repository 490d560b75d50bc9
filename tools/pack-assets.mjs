#!/usr/bin/env node
// Turns the web build output into the host's asset table: every file brotli-
// compressed into one blob (embedded with .incbin so rebuilds stay fast), an
// index of keys and offsets, one 'sha256-…' source per script, and the content
// security policy written into index.html.
//
// usage: pack-assets.mjs --dist DIR --out DIR --mode release|test
//        --connect "origin origin" --version-file FILE
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';
import { brotliCompressSync, constants as zlib } from 'node:zlib';
import { parse } from 'acorn';
import { developmentMarkers, productionPolicy } from '../config/csp.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, word, i, all) => {
    if (word.startsWith('--')) pairs.push([word.slice(2), all[i + 1]]);
    return pairs;
  }, []),
);

function fail(message) {
  console.error(`pack-assets: ${message}`);
  process.exit(1);
}

const dist = resolve(args.dist ?? fail('--dist is required'));
const out = resolve(args.out ?? fail('--out is required'));
const mode = args.mode ?? 'release';
const connectOrigins = (args.connect ?? '').split(/\s+/).filter(Boolean);
const manifest = JSON.parse(readFileSync(new URL('../config/manifest.json', import.meta.url), 'utf8'));

// The web app states its own version; a mismatch would make the updater offer
// the running version again or never offer a new one.
if (args['version-file']) {
  const source = readFileSync(args['version-file'], 'utf8');
  const webVersion = /APP_VERSION\s*=\s*'([^']*)'/.exec(source)?.[1];
  if (webVersion !== manifest.version) {
    fail(`the web app's APP_VERSION (${webVersion}) differs from the manifest's version (${manifest.version})`);
  }
}

function walk(dir) {
  return readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const full = join(dir, name);
      return statSync(full).isDirectory() ? walk(full) : [full];
    });
}

const files = walk(dist).map((full) => ({
  key: '/' + relative(dist, full).split(sep).join('/'),
  full,
}));
if (!files.some((f) => f.key === '/index.html')) fail('the build output has no index.html');

// Chromium 102 rejects newer syntax (regex modifiers, the v flag) that Vite
// passes through untouched; one such file would break the whole app.
const hashSources = [];
for (const file of files.filter((f) => f.key.endsWith('.js'))) {
  const bytes = readFileSync(file.full);
  try {
    parse(bytes.toString('utf8'), { ecmaVersion: 2022, sourceType: 'module' });
  } catch (error) {
    fail(`${file.key} is not ES2022 (${error.message}); the app's engine could not run it`);
  }
  hashSources.push(`'sha256-${createHash('sha256').update(bytes).digest('base64')}'`);
}

// Test builds carry harness pages and hooks into the store; a release build
// that still held one would hand the user's notebooks to any test driver.
if (mode === 'release') {
  const testOnly = /__folio(?:Store|Folder|Test|NotebookView|OpenNotebook|ServiceOrigin|Drive)\b|Harness/;
  // The made-up Drive client of test builds would only ever meet the fake.
  const testClient = JSON.parse(readFileSync(new URL('../config/test-drive-client.json', import.meta.url), 'utf8'));
  for (const file of files) {
    const text = /\.(js|html)$/.test(file.key) ? readFileSync(file.full, 'utf8') : '';
    if (testOnly.test(file.key) || testOnly.test(text)) fail(`${file.key} holds test-only code`);
    if (text.includes(testClient.clientId) || text.includes(testClient.clientSecret)) {
      fail(`${file.key} holds the test builds' Drive client`);
    }
  }
}

const policy = productionPolicy({ hashSources, connectOrigins });
const markers = developmentMarkers(policy);
if (markers.length > 0) fail(`the development policy would reach the build: ${markers.join(', ')}`);
if (mode === 'release' && connectOrigins.some((o) => /127\.0\.0\.1|localhost/.test(o))) {
  fail('a release build must not allow connections to this machine');
}

const escapeAttribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
const indexFile = files.find((f) => f.key === '/index.html');
let html = readFileSync(indexFile.full, 'utf8');
if (/<script(?![^>]*\bsrc=)[^>]*>/i.test(html)) fail('index.html holds an inline script');
if (/http-equiv/i.test(html)) fail('index.html already carries a policy');
const meta = `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(policy)}">`;
html = html.replace(/(<head[^>]*>\s*(?:<meta charset[^>]*>\s*)?)/i, `$1${meta}\n    `);
if (!html.includes(meta)) fail('index.html has no <head>');
writeFileSync(indexFile.full, html);

mkdirSync(out, { recursive: true });
const chunks = [];
const entries = [];
let offset = 0;
for (const file of files) {
  const raw = readFileSync(file.full);
  const packed = brotliCompressSync(raw, {
    params: { [zlib.BROTLI_PARAM_QUALITY]: mode === 'release' ? 11 : 9, [zlib.BROTLI_PARAM_SIZE_HINT]: raw.length },
  });
  entries.push({ key: file.key, offset, size: packed.length, rawSize: raw.length });
  chunks.push(packed);
  offset += packed.length;
}
writeFileSync(join(out, 'assets.bin'), Buffer.concat(chunks));

const cString = (text) => JSON.stringify(text);
const cpp = `// Generated by tools/pack-assets.mjs from the web build output. Do not edit.
#include "shell/assettable.h"

namespace folio::generated {

const AssetEntry kAssetEntries[] = {
${entries.map((e) => `    {${cString(e.key)}, ${e.offset}u, ${e.size}u, ${e.rawSize}u},`).join('\n')}
};
const std::size_t kAssetEntryCount = ${entries.length};

const char *const kScriptHashSources[] = {
${hashSources.map((h) => `    ${cString(h)},`).join('\n')}
    nullptr,
};

const char kContentSecurityPolicy[] = ${cString(policy)};

} // namespace folio::generated
`;
writeFileSync(join(out, 'assets_index.cpp'), cpp);

const asm = `/* Generated by tools/pack-assets.mjs. */
    .section .rodata
    .global folio_assets_blob
    .global folio_assets_blob_end
    .balign 16
folio_assets_blob:
    .incbin "${join(out, 'assets.bin')}"
folio_assets_blob_end:
    .byte 0
    .section .note.GNU-stack,"",@progbits
`;
writeFileSync(join(out, 'assets_blob.S'), asm);
console.log(`pack-assets: ${entries.length} files, ${hashSources.length} script hash sources, ${offset} bytes packed`);
