import { useEffect, useLayoutEffect, useRef, type CSSProperties } from 'react';

export interface AutoGrowTextAreaProps {
  value: string;
  onChange: (value: string) => void;
  onBlur: (value: string) => void;
  className?: string;
  ariaLabel: string;
  placeholder?: string;
  maxLength?: number;
  style?: CSSProperties;
}

const LINE_BREAKS = /[\r\n]+/g;

/**
 * A one-line text field that grows to fit its text. Line breaks (pasted)
 * become single spaces; Enter leaves the field, which commits it.
 */
export function AutoGrowTextArea({ value, onChange, onBlur, className, ariaLabel, placeholder, maxLength, style }: AutoGrowTextAreaProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const fit = () => {
    const el = field.current;
    if (!el) return;
    el.style.height = '0';
    el.style.height = `${el.scrollHeight}px`;
  };
  useLayoutEffect(fit, [value, style?.fontSize]);
  useEffect(() => {
    window.addEventListener('resize', fit);
    return () => window.removeEventListener('resize', fit);
  }, []);

  return (
    <textarea
      ref={field}
      rows={1}
      spellCheck={false}
      className={className}
      aria-label={ariaLabel}
      placeholder={placeholder}
      maxLength={maxLength}
      style={style}
      value={value}
      onChange={(event) => onChange(event.target.value.replace(LINE_BREAKS, ' '))}
      onKeyDown={(event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        event.currentTarget.blur();
      }}
      onBlur={(event) => onBlur(event.currentTarget.value)}
    />
  );
}
