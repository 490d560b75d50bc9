#!/usr/bin/env node
// The direction of the web app's imports. Rooms stand in a fixed order from the
// top down; a file may import its own room, a room beside it on its level, or a
// room below, never one above, and no files or rooms may import each other in
// a circle. A breach that must stay for a while (during a move in slices) is
// listed in KNOWN_UPWARD, KNOWN_FILE_CIRCLES or KNOWN_ROOM_PAIRS; the check
// allows exactly those and fails on any new one, so the lists only shrink.
// Today all three are empty.
//
// Run: node tools/web-direction.mjs   (prints the figures; a unit test checks)
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The levels from the top down; rooms on one level may import each other's files. */
export const LEVELS = [['app'], ['screens', 'print', 'drive', 'updates'], ['editor'], ['undo'], ['data'], ['document'], ['platform']];

/** Where each file belongs, by the longest matching path under web/. */
export const ROOM_OF_PATH = {
  'app/': 'app',
  'screens/': 'screens',
  'print/': 'print',
  'drive/': 'drive',
  'updates/': 'updates',
  'editor/': 'editor',
  'undo/': 'undo',
  'data/': 'data',
  'document/': 'document',
  'platform/': 'platform',
};

/**
 * Today's imports from a room above the importer's own, as `file -> import`.
 * Each later restructuring removes its lines; none may be added.
 */
export const KNOWN_UPWARD = [];

/** Today's circles of files importing each other, each as its sorted files. */
export const KNOWN_FILE_CIRCLES = [];

/** Today's pairs of rooms on one level that import each other, sorted. */
export const KNOWN_ROOM_PAIRS = [];

const SOURCE = /\.(ts|tsx)$/;
const NOT_APP_CODE = /\.test\.tsx?$|^test\//;
const IMPORT = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)['"](\.{1,2}\/[^'"]+)['"]/gm;

function resolveImport(webDir, fromFile, specifier) {
  const base = resolve(dirname(join(webDir, fromFile)), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (existsSync(candidate) && statSync(candidate).isFile()) return relative(webDir, candidate).split(sep).join('/');
  }
  return null;
}

/** The app's own files (tests and test helpers left out) and what each imports inside web/. */
export function readImports(webDir) {
  const files = readdirSync(webDir, { recursive: true, encoding: 'utf8' })
    .map((path) => path.split(sep).join('/'))
    .filter((file) => SOURCE.test(file) && !NOT_APP_CODE.test(file))
    .sort();
  const imports = new Map();
  for (const file of files) {
    const text = readFileSync(join(webDir, file), 'utf8');
    const targets = new Set();
    for (const match of text.matchAll(IMPORT)) {
      const target = resolveImport(webDir, file, match[1]);
      if (target && target !== file && !target.startsWith('..')) targets.add(target);
    }
    imports.set(file, [...targets].sort());
  }
  return imports;
}

/** The room a file of web/ belongs to. */
export function roomOf(file) {
  let best = '';
  for (const path of Object.keys(ROOM_OF_PATH)) {
    const matches = path.endsWith('/') ? file.startsWith(path) : file === path;
    if (matches && path.length > best.length) best = path;
  }
  if (!best) throw new RangeError(`${file} is in no room of ROOM_OF_PATH`);
  return ROOM_OF_PATH[best];
}

function levelOf(room) {
  return LEVELS.findIndex((level) => level.includes(room));
}

/** The top folder of a file, as today's layout names it ("main.tsx" for a file at the top). */
export function folderOf(file) {
  return file.includes('/') ? file.slice(0, file.indexOf('/')) : file;
}

/** Strongly connected groups of more than one node (Tarjan), each sorted. */
export function circlesOf(graph) {
  let index = 0;
  const order = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const circles = [];
  const visit = (node) => {
    order.set(node, index);
    low.set(node, index++);
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!order.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), order.get(next)));
      }
    }
    if (low.get(node) === order.get(node)) {
      const group = [];
      let member;
      do {
        member = stack.pop();
        onStack.delete(member);
        group.push(member);
      } while (member !== node);
      if (group.length > 1) circles.push(group.sort());
    }
  };
  for (const node of [...graph.keys()].sort()) if (!order.has(node)) visit(node);
  return circles.sort((a, b) => a[0].localeCompare(b[0]));
}

/** Pairs of groups (by `groupOf`) whose files import each other, each sorted. */
export function mutualPairs(imports, groupOf) {
  const edges = new Set();
  for (const [file, targets] of imports) {
    for (const target of targets) {
      const from = groupOf(file);
      const to = groupOf(target);
      if (from !== to) edges.add(`${from} ${to}`);
    }
  }
  const pairs = [];
  for (const edge of edges) {
    const [from, to] = edge.split(' ');
    if (from < to && edges.has(`${to} ${from}`)) pairs.push([from, to]);
  }
  return pairs.sort((a, b) => a.join(' ').localeCompare(b.join(' ')));
}

/** What breaks the direction: upward imports, circles of files, rooms on one level importing each other. */
export function findBreaches(imports) {
  const upward = [];
  for (const [file, targets] of imports) {
    for (const target of targets) {
      if (levelOf(roomOf(target)) < levelOf(roomOf(file))) upward.push(`${file} -> ${target}`);
    }
  }
  const roomPairs = mutualPairs(imports, roomOf)
    .filter(([a, b]) => levelOf(a) === levelOf(b))
    .map((pair) => pair.join(' <-> '));
  return { upward: upward.sort(), fileCircles: circlesOf(imports), roomPairs };
}

/** The breaches the known lists do not allow, and the known entries that no longer happen. */
export function compareWithKnown(breaches, known = { upward: KNOWN_UPWARD, fileCircles: KNOWN_FILE_CIRCLES, roomPairs: KNOWN_ROOM_PAIRS }) {
  const allowedUpward = new Set(known.upward);
  const allowedPairs = new Set(known.roomPairs);
  // A circle is allowed while it holds only files of one known circle; one
  // that grows or joins another is new.
  const withinKnown = (circle) => known.fileCircles.some((knownCircle) => circle.every((file) => knownCircle.includes(file)));
  const upwardNow = new Set(breaches.upward);
  const pairsNow = new Set(breaches.roomPairs);
  return {
    added: [
      ...breaches.upward.filter((entry) => !allowedUpward.has(entry)).map((entry) => `imports upward: ${entry}`),
      ...breaches.fileCircles.filter((circle) => !withinKnown(circle)).map((circle) => `circle: ${circle.join(' , ')}`),
      ...breaches.roomPairs.filter((pair) => !allowedPairs.has(pair)).map((pair) => `rooms import each other: ${pair}`),
    ],
    gone: [
      ...known.upward.filter((entry) => !upwardNow.has(entry)),
      ...known.fileCircles
        .filter((knownCircle) => !breaches.fileCircles.some((circle) => circle.every((file) => knownCircle.includes(file))))
        .map((circle) => `circle: ${circle.join(' , ')}`),
      ...known.roomPairs.filter((pair) => !pairsNow.has(pair)),
    ],
  };
}

/** The figures a restructuring is measured by: today's folder pairs that import each other, and the largest files. */
export function figures(webDir, imports, largest = 10) {
  const lines = [...imports.keys()].map((file) => ({
    file,
    lines: readFileSync(join(webDir, file), 'utf8').split('\n').length - 1,
  }));
  lines.sort((a, b) => b.lines - a.lines || a.file.localeCompare(b.file));
  return {
    folderPairs: mutualPairs(imports, folderOf).map((pair) => pair.join(' <-> ')),
    largestFiles: lines.slice(0, largest),
    files: imports.size,
  };
}

export const WEB_DIR = fileURLToPath(new URL('../web', import.meta.url));

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const imports = readImports(WEB_DIR);
  const breaches = findBreaches(imports);
  const { folderPairs, largestFiles, files } = figures(WEB_DIR, imports);
  console.log(`${files} files of app code`);
  console.log(`folder pairs that import each other (${folderPairs.length}):\n  ${folderPairs.join('\n  ')}`);
  console.log(`largest files:\n${largestFiles.map(({ file, lines }) => `  ${String(lines).padStart(5)} ${file}`).join('\n')}`);
  console.log(
    `against the target order: ${breaches.upward.length} upward imports, ${breaches.fileCircles.length} circles of files, ` +
      `${breaches.roomPairs.length} pairs of rooms on one level importing each other`,
  );
  const { added, gone } = compareWithKnown(breaches);
  if (gone.length) console.log(`known entries that no longer happen (remove them from the lists):\n  ${gone.join('\n  ')}`);
  if (added.length) {
    console.log(`new breaches of the direction:\n  ${added.join('\n  ')}`);
    process.exit(1);
  }
}
