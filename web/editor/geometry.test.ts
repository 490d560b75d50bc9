import { describe, expect, it } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { createElement } from 'react';
import { lineUnit, pageBodyGeometry, pageStyle, ruledLineOffsets } from './geometry';
import { PaperLines } from './PaperLines';

describe('page grid', () => {
  it.each([
    // spacing, unit, rows, top, bottom, first rule, last rule
    [0.85, 27.2, 24, 46, 61.2, 73.2, 698.8],
    [1, 32, 21, 37, 51, 69, 709],
    [1.25, 40, 16, 53, 67, 93, 693],
    [undefined, 32, 21, 37, 51, 69, 709],
  ])('line spacing %s', (spacing, unit, rows, top, bottom, first, last) => {
    expect(lineUnit({ lineSpacing: spacing })).toBeCloseTo(unit, 9);
    const g = pageBodyGeometry(unit);
    expect(g.rows).toBe(rows);
    expect(g.top).toBe(top);
    expect(g.bottom).toBeCloseTo(bottom, 9);
    const rules = ruledLineOffsets(unit);
    expect(rules).toHaveLength(rows);
    expect(rules[0]).toBeCloseTo(first, 9);
    expect(rules[rows - 1]).toBeCloseTo(last, 9);
    // Every rule one unit below the one before, the last on the body's bottom edge.
    rules.slice(1).forEach((y, i) => expect(y - rules[i]).toBeCloseTo(unit, 9));
    expect(760 - rules[rows - 1]).toBeCloseTo(bottom, 9);
  });

  it('keeps one row when a unit is taller than the ruled band', () => {
    expect(pageBodyGeometry(700)).toEqual({ rows: 1, top: 36 + Math.floor(-26 / 2), bottom: 760 - 23 - 700 });
  });

  it.each([
    [{}, '32px', '37px', '51px', '0px'],
    [{ marginInset: -16 }, '32px', '37px', '51px', '-16px'],
    [{ marginInset: 24, lineSpacing: 1.25 }, '40px', '53px', '67px', '24px'],
  ])('page style of %o', (notebook, unit, top, bottom, inset) => {
    expect(pageStyle(notebook)).toEqual({
      width: 560,
      height: 760,
      '--line-unit': unit,
      '--body-top': top,
      '--body-bottom': bottom,
      '--margin-inset': inset,
    });
  });
});

describe('PaperLines', () => {
  const render = (show: boolean) => {
    const host = document.createElement('div');
    host.innerHTML = renderToStaticMarkup(createElement(PaperLines, { unit: 32, show }));
    return host.firstElementChild!;
  };

  it('draws 21 rules from y 69 in steps of 32 and both margin rules', () => {
    const lines = render(true);
    expect(lines.getAttribute('aria-hidden')).toBe('true');
    const tops = [...lines.querySelectorAll<HTMLElement>('.rule')].map((r) => r.style.top);
    expect(tops).toEqual(Array.from({ length: 21 }, (_, r) => `${69 + 32 * r}px`));
    expect(lines.querySelectorAll('.margin-rule.left, .margin-rule.right')).toHaveLength(2);
  });

  it('is empty with ruled lines off', () => {
    expect(render(false).children).toHaveLength(0);
  });
});
