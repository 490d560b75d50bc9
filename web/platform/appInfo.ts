import { isDesktop } from './host';

/**
 * The running version; the host's manifest holds the same text and the build
 * fails when they differ.
 */
export const APP_VERSION = '1.0.9';

export const APP_TITLE = 'Quillhaven: Folioverse';

/** Shown at the foot of the help dialog and of the menus. */
export const versionLine = `${APP_TITLE} · Version ${APP_VERSION}`;

/**
 * True inside the desktop host. Host commands and shell services test it
 * first; outside the host a feature refuses (`desktopOnlyMessage`) or uses
 * the browser's own means.
 */
export const isDesktopApp: boolean = typeof window !== 'undefined' && isDesktop;

// Settings of the build (VITE_FOLIO_* in the build's environment).
export const SUPPORT_ADDRESS: string = import.meta.env.VITE_FOLIO_SUPPORT_ADDRESS || 'support@quillhaven.app';
export const PRIVACY_POLICY_URL: string =
  import.meta.env.VITE_FOLIO_PRIVACY_URL || 'https://quillhaven.app/folioverse/privacy';
export const TERMS_OF_USE_URL: string = import.meta.env.VITE_FOLIO_TERMS_URL || 'https://quillhaven.app/folioverse/terms';
