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
  const stop = async () => {
    for (const copy of copies) await copy.stop();
    await fake.server.close();
    display.stop();
  };
  try {
    for (const copy of copies) await copy.start();
  } catch (error) {
    // A copy that never came up on a busy machine leaves nothing running.
    await stop().catch(() => undefined);
    throw error;
  }
  return { fake, copies, stop };
}
