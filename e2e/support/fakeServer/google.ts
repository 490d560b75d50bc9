import { authRoutes } from './authRoutes';
import { driveRoutes } from './driveRoutes';
import { Faults } from './faults';
import { faultAnswer } from './googleErrors';
import { FakeGoogleState } from './googleState';
import { startFakeServer, type FakeRoute, type FakeServer } from './server';

export interface FakeGoogle {
  server: FakeServer;
  state: FakeGoogleState;
  faults: Faults;
}

/**
 * The sign-in provider and Drive on one local origin, with `extraRoutes`
 * (the update server's, say) beside them.
 */
export async function startFakeGoogle(extraRoutes: FakeRoute[] = []): Promise<FakeGoogle> {
  const state = new FakeGoogleState();
  const faults = new Faults();
  const server = await startFakeServer([...authRoutes(state), ...driveRoutes(state), ...extraRoutes], {
    faults,
    faultAnswer,
  });
  return { server, state, faults };
}
