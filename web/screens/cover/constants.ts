// Fixed texts and numbers of the cover screen.

/** The cover swings open this long before the notebook shows. */
export const COVER_OPEN_MS = 900;

export const TITLE_MAX_LENGTH = 100;
export const OWNER_MAX_LENGTH = 60;

export const COVER_PICTURE_TYPES = ['image/jpeg', 'image/png', 'image/webp'];
export const COVER_PICTURE_ACCEPT = COVER_PICTURE_TYPES.join(',');
/** 25 MiB. */
export const COVER_PICTURE_MAX_BYTES = 26_214_400;
export const COVER_PICTURE_MAX_SIDE = 640;

export const COVER_TEXTS = {
  back: '\u2190 All notebooks',
  titleLabel: 'Notebook title',
  owner: 'Owner',
  ownerPlaceholder: 'Your name',
  started: 'Started',
  startDate: 'Start date',
  lastOpened: 'Last opened ',
  at: ' at ',
  notOpened: 'Not opened before',
  open: 'Open Notebook',
  styles: 'Cover style',
  picture: 'Cover picture',
  pictureAlt: 'Cover picture',
  changePicture: '\u{1F5BC} Change cover picture',
  addPicture: '\u{1F5BC} Add a cover picture (optional)',
  removePicture: 'Remove picture',
  wrongType: 'Choose a JPEG, PNG or WebP picture.',
  tooLarge: 'That picture is too large. Choose one under 25 MB.',
  unusable: 'That picture could not be used.',
} as const;
