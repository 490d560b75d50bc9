// The `ws` client that puppeteer-core brings along; only the part we use.
declare module 'ws' {
  export default class WebSocket {
    constructor(url: string);
    once(event: 'open', listener: () => void): this;
    on(event: 'message', listener: (data: Buffer) => void): this;
    on(event: 'error', listener: (error: Error) => void): this;
    send(data: string): void;
    close(): void;
  }
}
