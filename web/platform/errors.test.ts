import { describe, expect, it } from 'vitest';
import { desktopOnlyMessage, errorMessage } from './errors';

describe('errorMessage', () => {
  it.each([
    ['  Could not read a.diary: No such file or directory (os error 2)  ', 'Could not read a.diary: No such file or directory (os error 2)'],
    ['   ', 'fallback'],
    ['', 'fallback'],
    [new Error('Choose at least two notebooks to merge.'), 'Choose at least two notebooks to merge.'],
    [new Error(' kept as it stands '), ' kept as it stands '],
    [new Error(''), 'fallback'],
    [new DOMException('Quota exceeded', 'QuotaExceededError'), 'Quota exceeded'],
    [42, 'fallback'],
    [null, 'fallback'],
    [undefined, 'fallback'],
    [{ message: 7 }, 'fallback'],
  ])('%j gives %j', (failure, expected) => {
    expect(errorMessage(failure, 'fallback')).toBe(expected);
  });
});

it('words the desktop-only refusal', () => {
  expect(desktopOnlyMessage('Google Drive backup')).toBe('Google Drive backup is available in the desktop app.');
});
