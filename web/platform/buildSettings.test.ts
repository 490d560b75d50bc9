import { afterEach, describe, expect, it } from 'vitest';
import { serviceOrigin } from './buildSettings';

describe('serviceOrigin', () => {
  afterEach(() => {
    delete (globalThis as { __folioServiceOrigin?: string }).__folioServiceOrigin;
  });

  it.each([
    ['https://oauth2.googleapis.com', 'http://127.0.0.1:4321', 'https://oauth2.googleapis.com'],
    ['http://127.0.0.1:*', 'http://127.0.0.1:4321', 'http://127.0.0.1:4321'],
    ['http://127.0.0.1:*', undefined, 'http://127.0.0.1:*'],
  ])('%s with the host giving %s is %s', (setting, given, expected) => {
    if (given) (globalThis as { __folioServiceOrigin?: string }).__folioServiceOrigin = given;
    expect(serviceOrigin(setting)).toBe(expected);
  });
});
