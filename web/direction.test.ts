// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import {
  WEB_DIR,
  compareWithKnown,
  figures,
  findBreaches,
  readImports,
  type Breaches,
} from '../tools/web-direction.mjs';

describe('the direction of the web app', () => {
  it('imports only downward, in no new circle, apart from the known breaches', () => {
    const imports = readImports(WEB_DIR);
    const { folderPairs, largestFiles } = figures(WEB_DIR, imports);
    const { added, gone } = compareWithKnown(findBreaches(imports));
    console.log(
      `folder pairs that import each other: ${folderPairs.length} (${folderPairs.join(', ')}); largest files: ` +
        largestFiles.map(({ file, lines }) => `${file} ${lines}`).join(', ') +
        (gone.length ? `\nknown breaches that no longer happen (remove them from the lists): ${gone.join('; ')}` : ''),
    );
    expect(added).toEqual([]);
  });
});

describe('the direction check', () => {
  let dir = '';
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  const breachesOf = (files: Record<string, string>) => {
    dir = mkdtempSync(join(tmpdir(), 'folio-direction-'));
    for (const [file, text] of Object.entries(files)) {
      mkdirSync(dirname(join(dir, file)), { recursive: true });
      writeFileSync(join(dir, file), text);
    }
    return findBreaches(readImports(dir));
  };
  const none: Breaches = { upward: [], fileCircles: [], roomPairs: [] };

  it.each<[string, Record<string, string>, Partial<Breaches>]>([
    [
      'an import from a room above, however it is written',
      {
        'data/a.ts': "import {\n  x,\n  y,\n} from '../editor/b';\nexport { z } from '../drive/c';",
        'data/d.ts': "const later = () => import('../screens/e');",
        'data/f.ts': "import type { T } from '../app/AppRoot';\nimport './g.test';",
        'data/g.test.ts': "import '../app/anything';",
        'editor/b.ts': '',
        'drive/c.ts': '',
        'screens/e.tsx': '',
        'app/AppRoot.tsx': '',
      },
      { upward: ['data/a.ts -> drive/c.ts', 'data/a.ts -> editor/b.ts', 'data/d.ts -> screens/e.tsx', 'data/f.ts -> app/AppRoot.tsx'] },
    ],
    [
      'downward and sideways imports, a test file importing anything',
      {
        'screens/a.tsx': "import { b } from '../print/b';\nimport { c } from '../data/c';\nimport { h } from '../platform/host';",
        'print/b.ts': "import { c } from '../data/c';",
        'data/c.ts': "import { h } from '../platform/host';",
        'platform/host.ts': '',
        'data/c.test.ts': "import { a } from '../screens/a';",
      },
      {},
    ],
    [
      'a circle of files within one room',
      { 'editor/a.ts': "import { b } from './b';", 'editor/b.ts': "import { c } from './c';", 'editor/c.ts': "import { a } from './a';" },
      { fileCircles: [['editor/a.ts', 'editor/b.ts', 'editor/c.ts']] },
    ],
    [
      'two rooms on one level that import each other',
      { 'print/a.ts': "import { b } from '../drive/b';", 'drive/b.ts': '', 'drive/c.ts': "import { d } from '../print/d';", 'print/d.ts': '' },
      { roomPairs: ['drive <-> print'] },
    ],
  ])('finds %s', (_, files, expected) => {
    expect(breachesOf(files)).toEqual({ ...none, ...expected });
  });

  it('allows a known circle while it shrinks, not when it grows', () => {
    const known: Breaches = { upward: [], fileCircles: [['data/a.ts', 'data/b.ts', 'data/c.ts']], roomPairs: [] };
    const withCircle = (circle: string[]) => compareWithKnown({ ...none, fileCircles: [circle] }, known);
    expect(withCircle(['data/a.ts', 'data/b.ts'])).toEqual({ added: [], gone: [] });
    expect(withCircle(['data/a.ts', 'data/b.ts', 'data/d.ts']).added).toEqual([
      'circle: data/a.ts , data/b.ts , data/d.ts',
    ]);
    expect(compareWithKnown(none, known).gone).toEqual(['circle: data/a.ts , data/b.ts , data/c.ts']);
  });
});
