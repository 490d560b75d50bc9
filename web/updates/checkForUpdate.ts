// One question to the update server, and which answers are shown.
import { APP_VERSION, isDesktopApp } from '../platform/appInfo';
import { errorMessage } from '../platform/errors';
import { checkUpdate, verifyUpdate } from '../platform/shellServices';
import { UPDATE_TEXTS as T } from './constants';
import { isUpdateRequired } from './versions';

export type UpdateCheckResult =
  | { kind: 'unsupported' }
  | { kind: 'available'; version: string; notes: string; required: boolean; update: number }
  | { kind: 'current'; version: string }
  | { kind: 'error'; message: string };

/**
 * The manifest that says an update is required is not signed: only a
 * payload that was downloaded and whose signature holds may make the update
 * one the user cannot put off. Anything else is offered as an ordinary one.
 */
async function isSignedPayload(handle: number): Promise<boolean> {
  try {
    await verifyUpdate(handle);
    return true;
  } catch {
    return false;
  }
}

/** Never rejects: every failure is an `error` result. */
export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!isDesktopApp) return { kind: 'unsupported' };
  try {
    const found = await checkUpdate();
    if (!found) return { kind: 'current', version: APP_VERSION };
    return {
      kind: 'available',
      version: found.version,
      notes: typeof found.notes === 'string' ? found.notes : '',
      required: isUpdateRequired(found.rawJson, APP_VERSION) && (await isSignedPayload(found.handle)),
      update: found.handle,
    };
  } catch (error) {
    // Retrying never helps a build that has no update key.
    if (errorMessage(error, '') === T.notSetUp) return { kind: 'error', message: T.notSetUp };
    return { kind: 'error', message: navigator.onLine === false ? T.offline : T.unreachable };
  }
}

/**
 * Whether a check's result is shown: a manual check shows anything; an
 * automatic one only an available update that is required, or neither put
 * off in this run nor snoozed.
 */
export function shouldShowResult(
  result: UpdateCheckResult,
  manual: boolean,
  putOffThisRun: boolean,
  snoozed: boolean,
): boolean {
  if (manual) return true;
  return result.kind === 'available' && (result.required || (!putOffThisRun && !snoozed));
}

export interface CheckRunnerDeps {
  check: () => Promise<UpdateCheckResult>;
  isInstalling: () => boolean;
  putOffVersion: () => string | null;
  isSnoozed: (version: string) => boolean;
  show: (result: UpdateCheckResult) => void;
  /** A manual check during an installation brings the hidden dialog back. */
  unhide: () => void;
}

/**
 * Runs checks one at a time: a check asked for while another runs waits
 * for that one's answer instead of asking again.
 */
export function createCheckRunner(deps: CheckRunnerDeps): (manual: boolean) => Promise<void> {
  let inFlight: Promise<UpdateCheckResult> | null = null;
  return async (manual) => {
    if (deps.isInstalling()) {
      if (manual) deps.unhide();
      return;
    }
    if (!inFlight) inFlight = deps.check().finally(() => (inFlight = null));
    const result = await inFlight;
    if (deps.isInstalling()) return;
    const version = result.kind === 'available' ? result.version : null;
    const putOff = version !== null && deps.putOffVersion() === version;
    const snoozed = version !== null && deps.isSnoozed(version);
    if (shouldShowResult(result, manual, putOff, snoozed)) deps.show(result);
  };
}
