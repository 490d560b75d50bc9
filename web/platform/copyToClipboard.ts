/**
 * Puts page text on the clipboard, as HTML for pasting into a page and as
 * plain text for anywhere else; resolves to whether it got there. Call it
 * from a click: the engine copies only on a user's gesture.
 */
export async function copyToClipboard(html: string, text: string): Promise<boolean> {
  let copied = false;
  // Ahead of every other copy handler (the spread's selection has one), and
  // alone: the clipboard gets this text whatever is selected.
  const onCopy = (event: ClipboardEvent) => {
    if (!event.clipboardData) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    event.clipboardData.setData('text/html', html);
    event.clipboardData.setData('text/plain', text);
    copied = true;
  };
  window.addEventListener('copy', onCopy, true);
  try {
    document.execCommand('copy');
  } finally {
    window.removeEventListener('copy', onCopy, true);
  }
  if (copied) return true;
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}
