export interface BannerMessage {
  kind: 'note' | 'error';
  text: string;
  /**
   * One higher for each message made since the page loaded, from 1; two
   * messages of the same text are still two messages.
   */
  id: number;
}

let lastBannerId = 0;

export function bannerMessage(kind: BannerMessage['kind'], text: string): BannerMessage {
  lastBannerId += 1;
  return { kind, text, id: lastBannerId };
}
