import { describe, expect, it } from 'vitest';
import { developmentMarkers, developmentPolicy, productionPolicy } from './csp.mjs';

const connectOrigins = ['https://oauth2.example', 'https://drive.example'];

describe('content security policies', () => {
  it('release policy lists its directives in order with the hash sources in script-src', () => {
    const policy = productionPolicy({ hashSources: ["'sha256-a'", "'sha256-b'"], connectOrigins });
    expect(policy).toBe(
      "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-b'; style-src 'self' 'unsafe-inline'; " +
        "img-src 'self' blob: data:; font-src 'self' data:; media-src 'self' blob:; " +
        "connect-src 'self' data: https://oauth2.example https://drive.example; object-src 'none'; " +
        "base-uri 'self'; form-action 'none'",
    );
    expect(developmentMarkers(policy)).toEqual([]);
  });

  it('the development policy is recognised, so the build can refuse to embed it', () => {
    expect(developmentMarkers(developmentPolicy({ connectOrigins }))).toEqual([
      "script-src 'unsafe-inline'",
      "script-src 'unsafe-eval'",
      'the development server origin',
      'no form-action',
    ]);
  });
});
