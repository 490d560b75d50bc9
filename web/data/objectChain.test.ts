import { describe, expect, it } from 'vitest';
import { chainObjectEdits } from './objectChain';

function gate() {
  let open!: () => void;
  const opened = new Promise<void>((r) => (open = r));
  return { opened, open };
}

describe('chainObjectEdits', () => {
  it('runs an edit of two pages after the earlier edits of both, and later edits after it', async () => {
    const log: string[] = [];
    const a = gate();
    const b = gate();
    const first = chainObjectEdits(['a'], async () => {
      await a.opened;
      log.push('a');
    });
    const second = chainObjectEdits(['b'], async () => {
      await b.opened;
      log.push('b');
    });
    const both = chainObjectEdits(['a', 'b'], async () => {
      log.push('a+b');
    });
    const later = chainObjectEdits(['b'], async () => {
      log.push('b again');
    });
    b.open();
    await second;
    a.open();
    await Promise.all([first, both, later]);
    expect(log).toEqual(['b', 'a', 'a+b', 'b again']);
  });

  it('rejects a failed edit to its caller only; the next edit of the page still runs', async () => {
    const failed = chainObjectEdits(['a'], async () => {
      throw new Error('write failed');
    });
    const next = chainObjectEdits(['a'], async () => 'written');
    await expect(failed).rejects.toThrow('write failed');
    await expect(next).resolves.toBe('written');
  });
});
