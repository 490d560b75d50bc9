import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { compareVersions, isUpdateRequired } from './versions';

// The same table the host's version order is tested with.
const table = JSON.parse(readFileSync('tests/data/version-order.json', 'utf8')) as {
  ascending: string[][];
};

describe('compareVersions', () => {
  it('follows the shared table in every pairing', () => {
    const groups = table.ascending;
    expect(groups.length).toBeGreaterThan(10);
    groups.forEach((left, i) =>
      groups.forEach((right, j) => {
        for (const a of left)
          for (const b of right) expect([a, b, compareVersions(a, b)]).toEqual([a, b, Math.sign(i - j)]);
      }),
    );
  });
});

describe('isUpdateRequired', () => {
  it.each([
    [{ version: '1.2.0', minimumVersion: '1.1.0' }, true],
    [{ version: '1.2.0', minimumVersion: '1.0.9' }, false],
    [{ version: '1.2.0', minimumVersion: 'v1.0.10' }, true],
    [{ version: '1.2.0', minimumVersion: 110 }, false],
    [{ version: '1.2.0', required: true }, true],
    [{ version: '1.2.0', required: 'true' }, false],
    [{ version: '1.2.0', required: 1 }, false],
    [null, false],
    ['required', false],
    [[true], false],
  ])('%j → %s', (manifest, required) => {
    expect(isUpdateRequired(manifest, '1.0.9')).toBe(required);
  });
});
