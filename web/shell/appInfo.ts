/// The running version; the host's manifest holds the same text and the build
/// fails when they differ.
export const APP_VERSION = '1.0.9';

export const APP_TITLE = 'Quillhaven: Folioverse';
