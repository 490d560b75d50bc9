import { describe, expect, it } from 'vitest';
import {
  cutToLimits,
  fileNameFitsTitle,
  folderFileName,
  folderPathSeparator,
  freshFolderFileName,
  replaceLoneSurrogates,
  updateBackupName,
} from './folderNames';

describe('folderFileName', () => {
  it.each([
    ['Trip', 'Trip'],
    ['  Summer in Lyon  ', 'Summer in Lyon'],
    ['.. . .', 'Notebook'],
    ['', 'Notebook'],
    ['con', 'con_'],
    ['LPT9', 'LPT9_'],
    ['Nul.notes', 'Nul_.notes'],
    ['COM10', 'COM10'],
    ['console', 'console'],
    ['a/b:c', 'a_b_c'],
    ['1\\2*3?4<5>6|7"8', '1_2_3_4_5_6_7_8'],
    ['tab\there\u007f', 'tab_here_'],
    ['Plans...for 2026..', 'Plans.for 2026'],
    ['broken \ud800 half', 'broken _ half'],
    ['x'.repeat(200), 'x'.repeat(120)],
    ['日'.repeat(100), '日'.repeat(53)],
    [`${'y'.repeat(119)} z`, 'y'.repeat(119)],
  ])('%j gives %j', (title, base) => {
    expect(folderFileName(title)).toBe(base);
  });
});

describe('naming helpers', () => {
  it('replaces only lone surrogates and cuts at whole code points', () => {
    expect(replaceLoneSurrogates('a\udc00b😀\ud83d')).toBe('a_b😀_');
    expect(cutToLimits('ab😀cd', 3, 100)).toBe('ab😀');
    expect(cutToLimits('ab😀cd', 10, 5)).toBe('ab');
  });

  it.each([
    ['Trip.diary', 'Trip', true],
    ['Trip.DIARY', 'Trip', true],
    ['Trip (3).diary', 'Trip', true],
    ['Trip 2026.diary', 'Trip', false],
    ['Trip.diary', 'Trip 2026', false],
    ['Trip (x).diary', 'Trip', false],
    ['Trip(1).diary', 'Trip', false],
    ['con_.diary', 'CON', false],
    ['con_.diary', 'con', true],
  ])('%j fits the title %j: %j', (fileName, title, fits) => {
    expect(fileNameFitsTitle(fileName, title)).toBe(fits);
  });

  it('numbers a name that is taken, ignoring case', () => {
    expect(freshFolderFileName('Trip', new Set())).toBe('Trip.diary');
    expect(freshFolderFileName('Trip', new Set(['trip.diary', 'trip (1).diary']))).toBe('Trip (2).diary');
  });

  it.each([
    ['  Trip  ', '1a2b3c4d-0000', 'Trip-1a2b3c'],
    ['', 'abcdef123', 'Untitled-abcdef'],
    ['   ', 'abcdef123', 'Untitled-abcdef'],
    ['z'.repeat(70), 'abcdef', `${'z'.repeat(60)}-abcdef`],
  ])('safety copy of %j (%s) is %j', (title, id, name) => {
    expect(updateBackupName(title, id)).toBe(name);
  });

  it.each([
    ['C:\\Users\\me\\Notebooks', '\\'],
    ['/home/me/Notebooks', '/'],
    ['C:\\mixed/path', '/'],
  ])('separator of %j is %j', (folder, separator) => {
    expect(folderPathSeparator(folder)).toBe(separator);
  });
});
