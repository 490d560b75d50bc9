// The content security policy of the app's pages. Qt 6.4 cannot attach response
// headers to custom-scheme answers, so the build writes this policy into
// index.html as its first <meta http-equiv> element instead.

/// The release policy: directives in their fixed order, script hash sources
/// appended to script-src.
export function productionPolicy({ hashSources, connectOrigins }) {
  return [
    ['default-src', "'self'"],
    ['script-src', ["'self'", ...hashSources].join(' ')],
    ['style-src', "'self' 'unsafe-inline'"],
    ['img-src', "'self' blob: data:"],
    ['font-src', "'self' data:"],
    ['media-src', "'self' blob:"],
    ['connect-src', ["'self'", 'data:', ...connectOrigins].join(' ')],
    ['object-src', "'none'"],
    ['base-uri', "'self'"],
    ['form-action', "'none'"],
  ]
    .map(([name, sources]) => `${name} ${sources}`)
    .join('; ');
}

/// Only for the Vite development server on port 1420; never embedded.
export function developmentPolicy({ connectOrigins }) {
  return [
    ['default-src', "'self'"],
    ['script-src', "'self' 'unsafe-inline' 'unsafe-eval'"],
    ['style-src', "'self' 'unsafe-inline'"],
    ['img-src', "'self' blob: data:"],
    ['font-src', "'self' data:"],
    ['media-src', "'self' blob:"],
    [
      'connect-src',
      ["'self'", 'data:', ...connectOrigins, 'ws://localhost:1420', 'http://localhost:1420'].join(' '),
    ],
    ['object-src', "'none'"],
  ]
    .map(([name, sources]) => `${name} ${sources}`)
    .join('; ');
}

/// What must never reach an embedded build: a sign of the development policy.
export function developmentMarkers(policy) {
  const script = /(?:^|; )script-src ([^;]*)/.exec(policy)?.[1] ?? '';
  const found = [];
  if (script.includes("'unsafe-inline'")) found.push("script-src 'unsafe-inline'");
  if (script.includes("'unsafe-eval'")) found.push("script-src 'unsafe-eval'");
  if (policy.includes(':1420')) found.push('the development server origin');
  if (!/(?:^|; )form-action /.test(policy)) found.push('no form-action');
  return found;
}
