// The fake sign-in provider: consent screen, token endpoint, revocation.
import { createHash } from 'node:crypto';
import type { FakeRequest, FakeResponse, FakeRoute } from './server';
import { TOKEN_REVOKED } from './googleErrors';
import type { FakeGoogleState } from './googleState';

function sendJson(response: FakeResponse, status: number, body: unknown): void {
  response.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8' }).end(JSON.stringify(body));
}

function sendPage(response: FakeResponse, status: number, text: string): void {
  response.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8' }).end(`<html><body><p>${text}</p></body></html>`);
}

function form(request: FakeRequest): URLSearchParams | null {
  if (!String(request.headers['content-type']).startsWith('application/x-www-form-urlencoded')) return null;
  return new URLSearchParams(request.body.toString('utf8'));
}

const LOOPBACK_REDIRECT = /^http:\/\/127\.0\.0\.1:\d{1,5}$/;

function s256(verifier: string): string {
  return createHash('sha256').update(verifier).digest('base64url');
}

export function authRoutes(state: FakeGoogleState): FakeRoute[] {
  return [
    {
      method: 'GET',
      path: /^\/o\/oauth2\/v2\/auth$/,
      handle(request, response) {
        const query = Object.fromEntries(request.url.searchParams);
        state.authorizations.push(query);
        if (query.client_id !== state.clientId) return sendPage(response, 401, 'Error 401: invalid_client');
        const valid =
          LOOPBACK_REDIRECT.test(query.redirect_uri ?? '') &&
          query.response_type === 'code' &&
          (query.scope ?? '').split(' ').includes('https://www.googleapis.com/auth/drive.file') &&
          query.code_challenge_method === 'S256' &&
          /^[A-Za-z0-9_-]{43}$/.test(query.code_challenge ?? '');
        if (!valid) return sendPage(response, 400, 'Error 400: invalid_request');
        if (state.consent === 'never') return sendPage(response, 200, 'Choose an account');
        const target = new URL(query.redirect_uri + '/');
        if (state.consent === 'deny') {
          target.searchParams.set('error', 'access_denied');
          target.searchParams.set('state', query.state ?? '');
        } else {
          const code = state.newCode({
            clientId: query.client_id,
            redirectUri: query.redirect_uri,
            challenge: query.code_challenge,
          });
          target.searchParams.set('state', state.consent === 'wrong-state' ? `${query.state}x` : (query.state ?? ''));
          target.searchParams.set('code', code);
          target.searchParams.set('scope', query.scope);
        }
        response.writeHead(302, { Location: target.href }).end();
      },
    },
    {
      method: 'POST',
      path: /^\/token$/,
      handle(request, response) {
        const fields = form(request);
        if (!fields) return sendJson(response, 400, { error: 'invalid_request', error_description: 'Bad Request' });
        const { client_secret: _secret, code_verifier: _verifier, ...logged } = Object.fromEntries(fields);
        state.tokenRequests.push(logged);
        if (fields.get('client_id') !== state.clientId || fields.get('client_secret') !== state.clientSecret) {
          return sendJson(response, 401, { error: 'invalid_client', error_description: 'The OAuth client was not found.' });
        }
        const grant = fields.get('grant_type');
        if (grant === 'authorization_code') {
          const code = fields.get('code') ?? '';
          const pending = state.codes.get(code);
          if (!pending) return sendJson(response, 400, { error: 'invalid_grant', error_description: 'Malformed auth code.' });
          state.codes.delete(code);
          if (fields.get('redirect_uri') !== pending.redirectUri) {
            return sendJson(response, 400, { error: 'redirect_uri_mismatch', error_description: 'Bad Request' });
          }
          if (s256(fields.get('code_verifier') ?? '') !== pending.challenge) {
            return sendJson(response, 400, { error: 'invalid_grant', error_description: 'Invalid code verifier.' });
          }
          const { access, refresh } = state.issueTokens();
          return sendJson(response, 200, {
            access_token: access,
            expires_in: state.accessLifetime,
            refresh_token: refresh,
            scope: 'https://www.googleapis.com/auth/drive.file openid',
            token_type: 'Bearer',
            id_token: 'eyJhbGciOiJub25lIn0.e30.',
          });
        }
        if (grant === 'refresh_token') {
          const refresh = fields.get('refresh_token') ?? '';
          const entry = state.refreshTokens.get(refresh);
          if (!entry || entry.revoked) return sendJson(response, 400, TOKEN_REVOKED);
          const { access } = state.issueTokens(refresh);
          // Like the provider: a renewal never sends a new refresh token.
          return sendJson(response, 200, {
            access_token: access,
            expires_in: state.accessLifetime,
            scope: 'https://www.googleapis.com/auth/drive.file openid',
            token_type: 'Bearer',
          });
        }
        return sendJson(response, 400, { error: 'unsupported_grant_type', error_description: 'Invalid grant_type: ' + grant });
      },
    },
    {
      method: 'POST',
      path: /^\/revoke$/,
      handle(request, response) {
        const token = form(request)?.get('token') ?? '';
        if (!state.revoke(token)) return sendJson(response, 400, { error: 'invalid_token', error_description: 'Token expired or revoked' });
        sendJson(response, 200, {});
      },
    },
  ];
}
