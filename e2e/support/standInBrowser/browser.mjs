// Plays the user's web browser for the sign-in tests: the host opens the
// authorization address with `xdg-open`, and this stand-in is first on its
// PATH. Like a browser it opens a spare connection to the loopback port that
// it never uses, follows the provider's redirect, then asks for /favicon.ico.
// The JSON file FOLIO_TEST_BROWSER_CONTROL may ask for {"split": true}: the
// request line in two packets. What happened goes, one JSON line per step,
// to FOLIO_TEST_BROWSER_LOG.
import { appendFileSync, readFileSync } from 'node:fs';
import { connect } from 'node:net';

const address = process.argv[2] ?? '';

function control() {
  try {
    return JSON.parse(readFileSync(process.env.FOLIO_TEST_BROWSER_CONTROL ?? '', 'utf8'));
  } catch {
    return {};
  }
}
const split = control().split === true;

function log(entry) {
  if (process.env.FOLIO_TEST_BROWSER_LOG) appendFileSync(process.env.FOLIO_TEST_BROWSER_LOG, JSON.stringify(entry) + '\n');
}

function get(target, splitLine) {
  return new Promise((resolve, reject) => {
    const socket = connect(Number(target.port), target.hostname);
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => resolve(Buffer.concat(chunks).toString('utf8')));
    socket.on('connect', () => {
      const request =
        `GET ${target.pathname}${target.search} HTTP/1.1\r\nHost: ${target.host}\r\n` +
        'User-Agent: stand-in\r\nAccept: text/html\r\nConnection: close\r\n\r\n';
      if (!splitLine) {
        socket.write(request);
        return;
      }
      socket.write(request.slice(0, 12));
      setTimeout(() => socket.write(request.slice(12)), 300);
    });
  });
}

async function main() {
  log({ opened: address });
  const redirect = new URL(address).searchParams.get('redirect_uri');
  const spare = redirect ? connect(Number(new URL(redirect).port), '127.0.0.1') : null;
  spare?.on('error', () => undefined);
  try {
    const consent = await fetch(address, { redirect: 'manual' });
    const location = consent.headers.get('location');
    log({ consent: consent.status, location });
    if (!location) return;
    const target = new URL(location);
    log({ target: target.pathname + target.search, answer: await get(target, split) });
    const icon = await get(new URL('/favicon.ico', target), false).catch((error) => `refused: ${error.code}`);
    log({ favicon: icon });
  } finally {
    spare?.destroy();
  }
}

main().catch((error) => log({ failed: String(error) }));
