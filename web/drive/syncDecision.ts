// What a sync run does with a notebook that has a Drive file. "Changed here"
// is read on this computer's clock alone (the notebook's change stamp against
// the one recorded at its last upload or bring-in), and "changed elsewhere"
// as the Drive stamp differing from the one last seen: another computer's
// clock may be hours apart from this one, so the two are never compared.

export interface NotebookSyncFacts {
  /** The notebook's change stamp now. */
  stamp: number;
  /** The Drive file's stamp, 0 when it reads as none. */
  remote: number;
  /** The Drive stamp last seen here, when one was. */
  seen?: number;
  /** The notebook's change stamp at its last sync here, when recorded. */
  stampAtSync?: number;
  /** The notebook's change mark now, and at its last sync here when recorded. */
  mark?: string;
  markAtSync?: string;
  /**
   * For a file never seen here: whether its content differs from the
   * notebook's (read only when the stamps differ).
   */
  differs?: boolean;
  /** The stamp of the version the Drive file's last upload replaced, when
   *  the file tells it. */
  base?: number;
  /** The stamp of the version this computer's own last upload replaced,
   *  while that upload is the last it saw of the file. */
  replacedHere?: number;
}

export interface SyncStep {
  /** Bring the Drive version in as a notebook of its own first. */
  copyFirst: boolean;
  /** Replace the Drive file with the notebook. */
  upload: boolean;
}

export function syncStep(facts: NotebookSyncFacts): SyncStep {
  const { stamp, remote, seen, stampAtSync, mark, markAtSync, differs, base, replacedHere } = facts;
  if (seen === undefined) {
    // Nothing of the file was ever seen here (a first connection to a folder
    // other computers filled, another account), so no record tells which
    // side changed and stamps from two clocks tell nothing: the content
    // does. A version that differs arrives as a copy before the upload.
    if (differs) return { copyFirst: true, upload: true };
    return { copyFirst: false, upload: remote === 0 };
  }
  // A stamp that reads as 0 tells nothing and is no change elsewhere; the
  // upload gives the file a readable one again.
  const changedElsewhere = remote > 0 && remote !== seen;
  // Another computer replaced the very version this one's last upload
  // replaced: the two runs overlapped, the other never saw this upload, and
  // what this notebook holds is in no current Drive file. It goes up again
  // once the other version is here. Any other base (a later version, or
  // none told) leaves the file to the newer content, as a change elsewhere.
  const replacedUnseen =
    changedElsewhere && base !== undefined && replacedHere !== undefined && base === replacedHere;
  // Records kept before the stamp here was recorded hold only the Drive
  // stamp, the same as the stamp here when this computer uploaded last. Any
  // other stamp counts as a change once: an upload too many costs a copy
  // elsewhere, an edit held back by another computer's clock could be lost.
  const changedHere = stamp !== (stampAtSync ?? seen) || (markAtSync !== undefined && mark !== markAtSync);
  return { copyFirst: changedElsewhere, upload: changedHere || replacedUnseen || remote === 0 };
}
