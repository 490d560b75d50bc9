// The set-up every seed shares: one display, the fake provider and Drive,
// and copies of the app (A, B…), each with its own HOME and keyring.
import { startFakeGoogle, type FakeGoogle } from '../fakeServer/google';
import { startDisplay, type Display } from '../host';
import { AppCopy } from './appCopy';

export interface SyncRig {
  fake: FakeGoogle;
  copies: AppCopy[];
  stop(): Promise<void>;
}

export async function startSyncRig(count = 2): Promise<SyncRig> {
  const display: Display = await startDisplay();
  const fake = await startFakeGoogle();
  const copies = Array.from({ length: count }, (_, i) => new AppCopy(String.fromCharCode(65 + i), display, fake));
  for (const copy of copies) await copy.start();
  return {
    fake,
    copies,
    async stop() {
      for (const copy of copies) await copy.stop();
      await fake.server.close();
      display.stop();
    },
  };
}
