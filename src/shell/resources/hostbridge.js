// The page's end of the host bridge. The host injects this file, with Qt's
// qwebchannel.js placed before it inside one function, as a user script at
// document creation: it runs before any page script, and the page's content
// security policy (no inline script, no eval) does not apply to it.
//
// It only carries messages; argument encoding (base64 chunks of raw bodies,
// percent-encoded headers) lives in web/shell/host.ts.
const calls = new Map();
const listeners = new Map();
const waiting = [];
let bridge = null;
let nextCall = 1;

function send(action) {
  if (bridge) action(bridge);
  else waiting.push(action);
}

function callAs(id, send_) {
  return new Promise((resolve, reject) => {
    calls.set(id, { resolve, reject });
    send((b) => send_(b, id));
  });
}

const call = (send_) => callAs(nextCall++, send_);

// A raw body goes to the host a piece at a time, under the number of the call
// it will belong to, each piece once the host has taken the one before: no
// side ever queues a whole body's text. The call itself comes last, or never
// (the body is then dropped).
function openBody() {
  const id = nextCall++;
  return Object.freeze({
    append: (piece) => new Promise((resolve) => send((b) => b.handleBodyChunk(id, piece, () => resolve()))),
    invoke: (name, headers) => callAs(id, (b) => b.handleInvoke(id, name, {}, headers || {}, true)),
    discard: () => send((b) => b.dropBody(id)),
  });
}

function connect() {
  new QWebChannel(qt.webChannelTransport, (channel) => {
    const host = channel.objects.folioHost;
    host.answered.connect((id, ok, json) => {
      const pending = calls.get(id);
      if (!pending) return;
      calls.delete(id);
      if (ok) pending.resolve(JSON.parse(json));
      else pending.reject(JSON.parse(json));
    });
    host.eventEmitted.connect((name, json) => {
      const payload = JSON.parse(json);
      for (const handler of [...(listeners.get(name) || [])]) {
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    });
    bridge = host;
    for (const action of waiting.splice(0)) action(host);
  });
}

// The transport object is normally in place at document creation; if it is
// not yet, wait for it rather than lose the bridge.
if (typeof qt !== 'undefined' && qt.webChannelTransport) connect();
else {
  const timer = setInterval(() => {
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
      clearInterval(timer);
      connect();
    }
  }, 5);
}

Object.defineProperty(globalThis, '__folioHost', {
  value: Object.freeze({
    invoke: (name, args, headers) =>
      call((b, id) => b.handleInvoke(id, name, args, headers || {}, false)),
    openBody,
    shell: (name, args) => call((b, id) => b.handleShellCall(id, name, args || {})),
    listen(name, handler) {
      const set = listeners.get(name) || new Set();
      listeners.set(name, set);
      const entry = (payload) => handler(payload);
      set.add(entry);
      return () => set.delete(entry);
    },
  }),
  enumerable: false,
  configurable: false,
  writable: false,
});
