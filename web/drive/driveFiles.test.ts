import { describe, expect, it } from 'vitest';
import { base64Url } from './base64Url';
import { driveFileName, fitAppProperty, multipartBody, type DriveFileProperties } from './driveFiles';

const utf8Length = (text: string) => new TextEncoder().encode(text).length;

describe('base64Url', () => {
  // RFC 7636 appendices A and B.
  it.each([
    [[3, 236, 255, 224, 193], 'A-z_4ME'],
    [
      [
        116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240,
        91, 88, 5, 88, 83, 132, 141, 121,
      ],
      'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk',
    ],
    [[], ''],
    [[0xfb, 0xff], '-_8'],
  ])('%j gives %s', (bytes, expected) => {
    expect(base64Url(Uint8Array.from(bytes))).toBe(expected);
  });
});

describe('driveFileName', () => {
  it.each([
    ['Trip: Rome/Paris?', 'Trip_ Rome_Paris_.diary'],
    ['   ', 'Notebook.diary'],
    ['a\\b*c"d<e>f|g\u0000h\u001fi', 'a_b_c_d_e_f_g_h_i.diary'],
    ['  Diary  ', 'Diary.diary'],
    ['x'.repeat(150), 'x'.repeat(100) + '.diary'],
    // The cut keeps white space that ends up last.
    ['y'.repeat(99) + ' z', 'y'.repeat(99) + ' .diary'],
    ['日記', '日記.diary'],
  ])('%j → %j', (title, expected) => {
    expect(driveFileName(title)).toBe(expected);
  });
});

describe('fitAppProperty', () => {
  it.each([
    ['title', 'Short', 'Short'],
    ['title', 'a'.repeat(119), 'a'.repeat(119)],
    ['title', 'a'.repeat(120), 'a'.repeat(119)],
    // 40 CJK characters take 120 bytes: 39 fit beside the 5-byte key.
    ['title', '日'.repeat(40), '日'.repeat(39)],
    // A character outside the BMP is kept whole or dropped whole.
    ['title', 'a'.repeat(116) + '😀', 'a'.repeat(116)],
    ['title', 'a'.repeat(115) + '😀b', 'a'.repeat(115) + '😀'],
    ['nbId', '3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b', '3f1c2a4e-5b6d-4e7f-8a9b-0c1d2e3f4a5b'],
  ])('%s = %j fits', (key, value, expected) => {
    const fitted = fitAppProperty(key, value);
    expect(fitted).toBe(expected);
    expect(utf8Length(key) + utf8Length(fitted)).toBeLessThanOrEqual(124);
  });
});

describe('multipartBody', () => {
  it('frames the metadata and the content bytes unchanged', async () => {
    const metadata: DriveFileProperties = {
      name: 'Ünïcode.diary',
      appProperties: { nbId: 'n1', stamp: '42', title: 'Ünïcode' },
      parents: ['folder'],
    };
    const content = new Blob([Uint8Array.from([0, 13, 10, 255])]);
    const bytes = new Uint8Array(await multipartBody(content, metadata, 'fvB').arrayBuffer());
    const expected = new Uint8Array([
      ...new TextEncoder().encode(
        '--fvB\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n' +
          '{"name":"Ünïcode.diary","appProperties":{"nbId":"n1","stamp":"42","title":"Ünïcode"},"parents":["folder"]}' +
          '\r\n--fvB\r\nContent-Type: application/json\r\n\r\n',
      ),
      0,
      13,
      10,
      255,
      ...new TextEncoder().encode('\r\n--fvB--'),
    ]);
    expect(bytes).toEqual(expected);
  });
});
