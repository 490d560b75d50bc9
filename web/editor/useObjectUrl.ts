import { useEffect, useState } from 'react';

/**
 * An object URL of `blob`, made anew only when `key` changes (the record
 * holding the blob is re-read often) and revoked when it does or the
 * component goes. Null until it exists.
 */
export function useObjectUrl(blob: Blob | null | undefined, key: string): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (!blob) return;
    const made = URL.createObjectURL(blob);
    setUrl(made);
    return () => {
      URL.revokeObjectURL(made);
      setUrl(null);
    };
    // The key stands for the blob, whose identity changes on every re-read.
  }, [key]);
  return url;
}
