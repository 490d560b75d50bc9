// What every host test of the Drive feature stands on: a display, a home of
// its own, a private keyring in it and the local fake of the provider and
// Drive; and taking it all down again, the host first.
import { makeHome, removeHome, startDisplay, type Display, type HostSession } from './host';
import { startKeyring, type SessionKeyring } from './keyring';
import { startFakeGoogle, type FakeGoogle } from './fakeServer/google';

export interface DriveHostBed {
  display: Display;
  home: string;
  keyring: SessionKeyring;
  fake: FakeGoogle;
}

export async function startDriveHostBed(startFake: () => Promise<FakeGoogle> = startFakeGoogle): Promise<DriveHostBed> {
  const display = await startDisplay();
  const home = makeHome();
  const keyring = await startKeyring(home);
  const fake = await startFake();
  return { display, home, keyring, fake };
}

/** Also after a set-up that failed halfway: whatever was started is stopped. */
export async function stopDriveHostBed(bed: Partial<DriveHostBed>, host?: HostSession): Promise<void> {
  await host?.close();
  await bed.fake?.server.close();
  bed.keyring?.stop();
  bed.display?.stop();
  if (bed.home) removeHome(bed.home);
}
