// The provider's and Drive's own error bodies, as the fake sends them.
import type { FaultKind } from './faults';

export function driveError(code: number, reason: string, message: string, extra: Record<string, string> = {}) {
  return { error: { errors: [{ domain: 'global', reason, message, ...extra }], code, message } };
}

export const DRIVE_UNAUTHENTICATED = {
  error: {
    errors: [
      {
        domain: 'global',
        reason: 'authError',
        message: 'Invalid Credentials',
        locationType: 'header',
        location: 'Authorization',
      },
    ],
    code: 401,
    message:
      'Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie or other valid authentication credential.',
    status: 'UNAUTHENTICATED',
  },
};

export const DRIVE_QUOTA_EXCEEDED = {
  error: {
    errors: [
      {
        domain: 'usageLimits',
        reason: 'storageQuotaExceeded',
        message: "The user's Drive storage quota has been exceeded.",
      },
    ],
    code: 403,
    message: "The user's Drive storage quota has been exceeded.",
  },
};

export const TOKEN_REVOKED = { error: 'invalid_grant', error_description: 'Token has been expired or revoked.' };

/** The answer of a fault that stands for an error of the provider or Drive. */
export function faultAnswer(kind: FaultKind, path: string): { status: number; body: unknown } {
  const onTokenEndpoint = path.startsWith('/token') || path.startsWith('/revoke');
  switch (kind) {
    case 'quota':
      return { status: 403, body: DRIVE_QUOTA_EXCEEDED };
    case 'expired-token':
    case 401:
      return onTokenEndpoint
        ? { status: 401, body: { error: 'invalid_client', error_description: 'Unauthorized' } }
        : { status: 401, body: DRIVE_UNAUTHENTICATED };
    case 'revoked-token':
      return onTokenEndpoint ? { status: 400, body: TOKEN_REVOKED } : { status: 401, body: DRIVE_UNAUTHENTICATED };
    case 403:
      return { status: 403, body: driveError(403, 'forbidden', 'Forbidden') };
    case 503:
      return { status: 503, body: driveError(503, 'backendError', 'Backend Error') };
    default:
      return { status: 500, body: driveError(500, 'internalError', 'Internal Error') };
  }
}
