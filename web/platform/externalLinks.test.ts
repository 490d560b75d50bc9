import { expect, it } from 'vitest';
import { isExternalUrlAllowed, supportMailUrl } from './externalLinks';

it.each([
  ['https://quillhaven.app/privacy', true],
  ['http://example.com', true],
  ['mailto:someone@example.com', true],
  ['tel:+441234', true],
  ['HTTPS://EXAMPLE.COM', true],
  ['javascript:alert(1)', false],
  ['file:///etc/passwd', false],
  ['data:text/html,hi', false],
  ['folioverse://open/x', false],
  ['not a url', false],
])('%s may leave the app: %s', (url, allowed) => {
  expect(isExternalUrlAllowed(url)).toBe(allowed);
});

it('encodes the mail subject', () => {
  expect(supportMailUrl('Reporting a bug')).toBe('mailto:support@quillhaven.app?subject=Reporting%20a%20bug');
});
