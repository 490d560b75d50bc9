import { describe, expect, expectTypeOf, it } from 'vitest';
import { callShell, invoke, listen } from './host';

describe('the bridge map', () => {
  // The type checker runs over this file: each line marked as an expected error
  // fails the check the day it compiles.
  it('refuses unknown names, wrong arguments and wrong answers when it compiles', () => {
    const neverCalled = () => {
      // @ts-expect-error: no such command
      void invoke('read_diaries', { dir: '/', name: 'a.diary' });
      // @ts-expect-error: the folder argument is `dir`
      void invoke('list_diaries', { folder: '/' });
      // @ts-expect-error: a raw-body command takes bytes
      void invoke('write_file_at', { path: '/a' }, { headers: { 'x-path': '/a' } });
      // @ts-expect-error: a raw-body command without its required header
      void invoke('write_file_at', new Uint8Array());
      // @ts-expect-error: no such service
      void callShell('dialog:print');
      // @ts-expect-error: no such event
      void listen('notebook-flushed', () => undefined);
      expectTypeOf(invoke<'read_diary'>('read_diary', { dir: '/', name: 'a.diary' })).resolves.toEqualTypeOf<string>();
      expectTypeOf(invoke('list_diaries', { dir: '/' })).resolves.toEqualTypeOf<[string, number][]>();
      expectTypeOf(invoke('oauth_listen')).resolves.toEqualTypeOf<number>();
    };
    expect(neverCalled).toBeTypeOf('function');
  });
});
