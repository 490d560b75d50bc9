import { useEffect, useEffectEvent } from 'react';
import { isDesktopApp } from '../platform/appInfo';
import { handleDeepLinks } from './deepLinks';
import type { DeepLinkActions } from './deepLinks';
import type { UnlistenFn } from '../platform/host';

/**
 * Desktop host only: the start-up link, then each link a second launch hands
 * over.
 */
export function useDeepLinks(actions: DeepLinkActions) {
  const handle = useEffectEvent((urls: string[] | null) => {
    // A link whose notebook cannot be looked up opens nothing, as a bad link does.
    handleDeepLinks(urls, actions).catch(() => undefined);
  });
  useEffect(() => {
    if (!isDesktopApp) return;
    let active = true;
    let unlisten: UnlistenFn | undefined;
    void (async () => {
      const services = await import('../platform/shellServices');
      const startLinks = await services.getCurrentDeepLinks();
      if (!active) return;
      handle(startLinks);
      const off = await services.onOpenUrl((urls) => handle(urls));
      if (active) unlisten = off;
      else off();
      // Without the host's channel no link arrives; the app runs on.
    })().catch(() => undefined);
    return () => {
      active = false;
      unlisten?.();
    };
  }, []);
}
