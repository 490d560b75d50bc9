// File names of notebooks in the notebooks folder, and of update safety copies.

import {
  DIARY_EXTENSION,
  FALLBACK_FILE_BASE,
  FILE_BASE_MAX_BYTES,
  FILE_BASE_MAX_CODE_POINTS,
  SAFETY_COPY_FALLBACK,
  SAFETY_COPY_ID_CHARS,
  SAFETY_COPY_MAX_CODE_POINTS,
} from './constants';

const FORBIDDEN_CHARACTERS = /[\\/:*?<>|"\u0000-\u001f\u007f]/g;
const RESERVED_DEVICE_NAME = /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$/i;
const NUMBERED_SUFFIX = /^ \(\d+\)$/;

/**
 * Every unpaired UTF-16 surrogate becomes "_": such a name could not be
 * written to disk.
 */
export function replaceLoneSurrogates(text: string): string {
  let out = '';
  for (const char of text) {
    const code = char.codePointAt(0)!;
    out += code >= 0xd800 && code <= 0xdfff ? '_' : char;
  }
  return out;
}

function utf8Length(codePoint: number): number {
  if (codePoint < 0x80) return 1;
  if (codePoint < 0x800) return 2;
  if (codePoint < 0x10000) return 3;
  return 4;
}

/** The longest prefix of whole code points within both limits. */
export function cutToLimits(text: string, maxCodePoints: number, maxBytes: number): string {
  let out = '';
  let count = 0;
  let bytes = 0;
  for (const char of text) {
    const size = utf8Length(char.codePointAt(0)!);
    if (count + 1 > maxCodePoints || bytes + size > maxBytes) break;
    out += char;
    count += 1;
    bytes += size;
  }
  return out;
}

function stripName(text: string): string {
  return text.replace(/[. ]+$/, '').trim();
}

/** The file name base (without ".diary") for a notebook title. */
export function folderFileName(title: string): string {
  const cleaned = replaceLoneSurrogates(title).replace(FORBIDDEN_CHARACTERS, '_').replace(/\.{2,}/g, '.');
  let base = stripName(cutToLimits(stripName(cleaned), FILE_BASE_MAX_CODE_POINTS, FILE_BASE_MAX_BYTES));
  if (base === '') base = FALLBACK_FILE_BASE;
  const dot = base.indexOf('.');
  const stem = dot < 0 ? base : base.slice(0, dot);
  if (RESERVED_DEVICE_NAME.test(stem.trim())) base = `${stem.trimEnd()}_${dot < 0 ? '' : base.slice(dot)}`;
  return base;
}

/** Whether a file name still suits a title: its base, or its base numbered as "base (n)". */
export function fileNameFitsTitle(fileName: string, title: string): boolean {
  const rest = fileName.replace(/\.diary$/i, '');
  const base = folderFileName(title);
  return rest === base || (rest.startsWith(base) && NUMBERED_SUFFIX.test(rest.slice(base.length)));
}

/**
 * The first of "base.diary", "base (1).diary", … whose lower-case form is not
 * in `taken` (a set of lower-case names).
 */
export function freshFolderFileName(title: string, taken: ReadonlySet<string>): string {
  const base = folderFileName(title);
  let name = `${base}${DIARY_EXTENSION}`;
  for (let n = 1; taken.has(name.toLowerCase()); n += 1) name = `${base} (${n})${DIARY_EXTENSION}`;
  return name;
}

/** The name base of an update safety copy: the title and the id's first characters. */
export function updateBackupName(title: string, id: string): string {
  const cut = cutToLimits(replaceLoneSurrogates(title).trim(), SAFETY_COPY_MAX_CODE_POINTS, Infinity).trim();
  return `${cut || SAFETY_COPY_FALLBACK}-${id.slice(0, SAFETY_COPY_ID_CHARS)}`;
}

/** "\" for a folder written with backslashes only, else "/". */
export function folderPathSeparator(folder: string): string {
  return folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
}
