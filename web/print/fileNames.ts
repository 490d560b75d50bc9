// Names proposed for saved files: characters no file system takes are
// replaced, and the base is cut at a whole code point so the name fits.

import { cutToLimits } from '../data/folder/folderNames';
import { FILE_NAME_FORBIDDEN, FILE_NAME_MAX_BYTES } from './constants';

const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

/** `text` with each of \ / : * ? " < > | made "_". */
export function replaceForbidden(text: string): string {
  return text.replace(FILE_NAME_FORBIDDEN, '_');
}

/**
 * `base` followed by `ending`, the base cut so the whole name stays within
 * the file system's byte limit.
 */
export function fitFileName(base: string, ending: string): string {
  return cutToLimits(base, Infinity, FILE_NAME_MAX_BYTES - utf8Bytes(ending)) + ending;
}

/** A file name split before its final ".extension" (the dot kept with it). */
export function splitExtension(name: string): { base: string; extension: string } {
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? { base: name, extension: '' } : { base: name.slice(0, dot), extension: name.slice(dot) };
}

/** A proposed name made safe: forbidden characters replaced, then cut to fit. */
export function safeFileName(name: string): string {
  const { base, extension } = splitExtension(replaceForbidden(name));
  return fitFileName(base, extension);
}
