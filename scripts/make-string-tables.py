#!/usr/bin/env python3
"""Writes the Windows program's string tables (English 1033, Simplified
Chinese 2052) from the text rows of app/text_rows.def, as a UTF-8 .rc file.

usage: make-string-tables.py app/text_rows.def OUT.rc
"""
import re
import sys

ROW = re.compile(r'TOLVIN_TEXT\(\s*(\d+)\s*,\s*(\w+)\s*,((?:\s*"(?:[^"\\]|\\.)*")+)\s*,((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
C_ESCAPES = {'0': '\0', 'n': '\n', 't': '\t', '"': '"', '\\': '\\', "'": "'"}


def c_string(literals):
    """The text of adjacent C string literals (the escapes the rows use)."""
    text = ''
    for body in LITERAL.findall(literals):
        i = 0
        while i < len(body):
            if body[i] == '\\':
                escape = body[i + 1]
                if escape not in C_ESCAPES:
                    raise SystemExit(f'make-string-tables: unsupported escape \\{escape}')
                text += C_ESCAPES[escape]
                i += 2
            else:
                text += body[i]
                i += 1
    return text


def rc_string(text):
    """A .rc string literal: quotes doubled, NUL and line ends as escapes.
    NUL is written as three octal digits, so that a digit after it stays a digit."""
    out = ''
    for ch in text:
        out += {'"': '""', '\\': '\\\\', '\0': '\\000', '\n': '\\n', '\t': '\\t'}.get(ch, ch)
    return '"' + out + '"'


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        rows = [(int(m[1]), c_string(m[3]), c_string(m[4])) for m in ROW.finditer(f.read())]
    if not rows:
        raise SystemExit(f'make-string-tables: no rows in {source}')
    lines = ['// Generated from app/text_rows.def by scripts/make-string-tables.py: do not edit.',
             '#pragma code_page(65001)', '']
    for language, sublanguage, column in (('LANG_ENGLISH', 'SUBLANG_ENGLISH_US', 1),
                                          ('LANG_CHINESE', 'SUBLANG_CHINESE_SIMPLIFIED', 2)):
        lines += [f'LANGUAGE {language}, {sublanguage}', 'STRINGTABLE', 'BEGIN']
        lines += [f'    {row[0]}, {rc_string(row[column])}' for row in rows]
        lines += ['END', '']
    with open(target, 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
