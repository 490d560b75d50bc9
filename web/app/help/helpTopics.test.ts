import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { COVER_THEMES, HIGHLIGHT_COLORS, NOTE_COLORS } from '../../data/constants';
import { FOLDER_PASS_DELAY_MS } from '../../data/folder/constants';
import { DRIVE_SYNC_FIRST_MS, DRIVE_SYNC_EVERY_MS } from '../../drive/constants';
import { TITLE_MAX_LENGTH, TITLE_MAX_ROWS } from '../../editor/constants';
import { ROTATE_STEP } from '../../editor/objects/constants';
import { FONT_CHOICES, FONT_GROUPS, SHAPE_CHOICES } from '../../editor/toolbar/catalogues';
import { TABLE_MAX_COLUMNS, TABLE_MAX_ROWS } from '../../editor/toolbar/constants';
import { COVER_PICTURE_MAX_BYTES, TITLE_MAX_LENGTH as COVER_TITLE_MAX } from '../../screens/cover/constants';
import { SNOOZE_MS, UPDATE_BACKUP_RUNS_KEPT } from '../../updates/constants';
import { HELP_TOPICS } from './helpTopics';

const text = (id: string) => {
  const topic = HELP_TOPICS.find((t) => t.id === id);
  if (!topic) throw new Error(`no topic ${id}`);
  return topic.steps.join('\n');
};

describe('the help topics', () => {
  it('are the seventeen topics in order, with their titles and step counts, and only backup has a note', () => {
    expect(HELP_TOPICS.map((t) => [t.id, t.title, t.steps.length, t.note !== undefined])).toEqual([
      ['start', 'Getting started', 5, false],
      ['writing', 'Writing on a page', 6, false],
      ['meta', 'Date, title and tags on a page', 5, false],
      ['links', 'Links, colours and emojis', 4, false],
      ['tables', 'Tables', 2, false],
      ['objects', 'Pictures, shapes and drawing', 6, false],
      ['print', 'Printing, PDF and booklets', 3, false],
      ['highlight', 'Highlighting text', 3, false],
      ['select', 'Select several notebooks (delete, print, merge, back up)', 6, false],
      ['backup', 'Backing up and restoring (.diary files)', 3, true],
      ['folder', 'Notebooks folder (a copy of every notebook, kept up to date)', 5, false],
      ['drive', 'Google Drive backup', 8, false],
      ['updates', 'Updates', 4, false],
      ['faq', 'Frequently asked questions', 5, false],
      ['shortcut', 'Desktop shortcut for a notebook', 2, false],
      ['trash', 'Trash, renaming and search', 2, false],
      ['settings', 'Comfort settings and feedback', 2, false],
    ]);
  });

  it('use curly quotes only in pairs, around labels that are not empty and carry no outer blanks', () => {
    for (const topic of HELP_TOPICS) {
      for (const line of [...topic.steps, topic.note ?? '']) {
        const bare = line.replace(/\u201c([^\u201c\u201d]+)\u201d/g, (_, label: string) => {
          expect(label, `${topic.id}: ${line}`).toBe(label.trim());
          return '';
        });
        expect(bare, `${topic.id}: ${line}`).not.toMatch(/[\u201c\u201d"]/);
      }
    }
  });

  // The C++ side keeps its own count of update runs; the help takes the web
  // constant, which must agree with it.
  const hostRunsKept = Number(/kRunsKept = (\d+);/.exec(readFileSync('src/commands/updatebackups.cpp', 'utf8'))?.[1]);

  // Each number a step states, read back from the text, against the code's
  // constant; the last column is the number the manual is meant to give.
  it.each([
    ['start', /one of the (\d+) cover colours/, COVER_THEMES.length, 9],
    ['start', /title \(up to (\d+) characters/, COVER_TITLE_MAX, 100],
    ['start', /of up to (\d+) MB/, COVER_PICTURE_MAX_BYTES / 1024 / 1024, 25],
    ['meta', /holds up to (\d+) characters/, TITLE_MAX_LENGTH, 150],
    ['meta', /up to (\d+) lines/, TITLE_MAX_ROWS, 5],
    ['links', /offers (\d+) fonts/, FONT_CHOICES.length, 57],
    ['links', /fonts in (\d+) groups/, FONT_GROUPS.length, 6],
    ['tables', /rows \(1 to (\d+)\)/, TABLE_MAX_ROWS, 20],
    ['tables', /columns \(1 to (\d+)\)/, TABLE_MAX_COLUMNS, 10],
    ['objects', /Shift for (\d+)° steps/, ROTATE_STEP, 15],
    ['objects', /offers (\d+) shapes/, SHAPE_CHOICES.length, 14],
    ['objects', /one of (\d+) paper colours/, NOTE_COLORS.length, 5],
    ['highlight', /one of its (\d+) colours/, HIGHLIGHT_COLORS.length, 5],
    ['folder', /about (\d+) seconds after your changes/, FOLDER_PASS_DELAY_MS / 1000, 6],
    ['drive', /by itself (\d+) seconds after it starts/, DRIVE_SYNC_FIRST_MS / 1000, 8],
    ['drive', /every (\d+) minutes/, DRIVE_SYNC_EVERY_MS / 60_000, 10],
    ['updates', /asked again in (\d+) days/, SNOOZE_MS / 86_400_000, 3],
    ['updates', /copies of the (\d+) latest updates/, UPDATE_BACKUP_RUNS_KEPT, hostRunsKept],
  ])('%s states %s as the code holds it', (id, pattern, constant, meant) => {
    const stated = Number(pattern.exec(text(id))?.[1]);
    expect(stated).toBe(constant);
    expect(constant).toBe(meant);
  });
});
