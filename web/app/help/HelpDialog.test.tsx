import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { versionLine } from '../../platform/appInfo';
import { HelpDialog } from './HelpDialog';
import { HELP_TOPICS } from './helpTopics';

afterEach(cleanup);

function openHelp() {
  const onClose = vi.fn();
  const view = render(<HelpDialog onClose={onClose} />);
  return { onClose, dialog: screen.getByRole('dialog', { name: 'Help and tutorial' }), view };
}

// Heads by their text, not by role: a role query computes every accessible
// name in the dialog and is slow on a busy machine.
const heads = () => [...document.querySelectorAll<HTMLButtonElement>('.help-topic-head')];
const head = (title: string) => heads().find((h) => h.firstChild?.textContent === title)!;
/** The titles of the topics whose heads say they are open. */
const openTitles = () => heads().filter((h) => h.getAttribute('aria-expanded') === 'true').map((h) => h.firstChild?.textContent);

describe('the help dialog', () => {
  it('shows its head, intro, every topic in order, the foot line and the version', () => {
    const { dialog } = openHelp();
    expect(dialog).toHaveProperty('className', 'panel help-panel');
    expect(dialog.parentElement?.className).toBe('modal-backdrop');
    expect(within(dialog).getByRole('heading', { level: 2 }).textContent).toBe('Help & tutorial');
    const close = within(dialog).getByRole('button', { name: 'Close' });
    expect([close.className, close.title, close.textContent]).toEqual(['icon-btn', 'Close', '×']);
    expect(dialog.querySelector('.panel-head')?.contains(close)).toBe(true);
    expect(dialog.querySelector(':scope > p.dim')?.textContent).toBe(
      'Step-by-step instructions for everything in Quillhaven: Folioverse. Click a topic to open it.',
    );
    expect([...dialog.querySelectorAll('.help-topic-head')].map((h) => h.firstChild?.textContent)).toEqual(
      HELP_TOPICS.map((t) => t.title),
    );
    const foot = [...dialog.querySelectorAll(':scope > p')].slice(-2);
    expect(foot.map((p) => [p.className, p.textContent])).toEqual([
      ['dim', 'Your notebooks are stored on this computer. Nothing leaves it unless you connect Google Drive.'],
      ['dim help-version', versionLine],
    ]);
  });

  it('opens with only Getting started open, showing its steps as a numbered list', () => {
    const { dialog } = openHelp();
    expect(openTitles()).toEqual(['Getting started']);
    const open = dialog.querySelectorAll('.help-topic.open');
    expect(open).toHaveLength(1);
    expect([...open[0].querySelectorAll('.help-body ol > li')].map((li) => li.textContent)).toEqual(HELP_TOPICS[0].steps);
    expect(dialog.querySelectorAll('.help-body')).toHaveLength(1);
  });

  it('keeps at most one topic open: the open head closes it, another head opens only that one', () => {
    const { dialog } = openHelp();
    fireEvent.click(head('Getting started'));
    expect(openTitles()).toEqual([]);
    expect(dialog.querySelectorAll('.help-topic.open, .help-body')).toHaveLength(0);
    fireEvent.click(head('Tables'));
    expect(openTitles()).toEqual(['Tables']);
    fireEvent.click(head('Google Drive backup'));
    expect(openTitles()).toEqual(['Google Drive backup']);
    expect(dialog.querySelectorAll('.help-body ol > li')).toHaveLength(8);
  });

  it('marks the open topic with − and the others with +, hidden from assistive technology', () => {
    openHelp();
    const marker = (title: string) => head(title).querySelector('.help-marker')!;
    expect([marker('Getting started').textContent, marker('Tables').textContent]).toEqual(['\u2212', '+']);
    expect(marker('Tables').getAttribute('aria-hidden')).toBe('true');
    // The marker is not part of the head's name.
    expect(screen.getByRole('button', { name: 'Tables' })).toBe(head('Tables'));
  });

  it('shows the note of a topic that has one, dimmed under its steps', () => {
    const { dialog } = openHelp();
    fireEvent.click(head('Backing up and restoring (.diary files)'));
    const note = dialog.querySelector('.help-topic.open .help-body > p.dim');
    expect(note?.textContent).toBe(HELP_TOPICS.find((t) => t.id === 'backup')!.note);
  });

  it('closes on a click on the backdrop or on ×, never on a click inside the panel', () => {
    const { dialog, onClose } = openHelp();
    fireEvent.click(head('Tables'));
    fireEvent.click(dialog.querySelector('.help-body')!);
    fireEvent.click(dialog);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(dialog.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
