#!/usr/bin/env python3
"""Pack the status code texts into constant C++ tables.

Reads Runtime/common/err/status-texts.txt (code|name|message per line) and writes
Runtime/common/err/errtext-status-data.cpp: the packed text pool, its 256-entry word table
and one 64-bit entry per code, sorted by code.

Packing: every text is a sequence of one-byte word indexes. A word of length 0 or 1 stands
for the index byte itself, so every byte that occurs in the texts keeps its own index; the
remaining indexes are given to multi-byte words found by repeatedly merging the most
frequent adjacent pair of tokens while that saves bytes. Identical packed texts share
their bytes, and so do words contained in longer words.

Usage: tools/gen-err-texts.py [--check]   (--check: fail if the generated file is stale)
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'Runtime', 'common', 'err', 'status-texts.txt')
OUT = os.path.join(ROOT, 'Runtime', 'common', 'err', 'errtext-status-data.cpp')

WORD_COUNT = 256
MAX_NAME = 63
MAX_MESSAGE = 255
MAX_OFFSET = 1 << 17
MAX_WORD_OFFSET = 1 << 22
MAX_WORD_LENGTH = 1 << 10


def fail(msg):
    sys.stderr.write('gen-err-texts: %s\n' % msg)
    sys.exit(1)


def read_entries(path):
    entries = []
    with open(path, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            parts = line.split('|')
            if len(parts) != 3:
                fail('%s:%d: expected code|name|message' % (path, lineno))
            code = int(parts[0])
            if not -32768 <= code <= 32767:
                fail('%s:%d: code %d outside 16 bits' % (path, lineno, code))
            name, message = parts[1].encode('utf-8'), parts[2].encode('utf-8')
            if not name or not message:
                fail('%s:%d: empty name or message' % (path, lineno))
            entries.append((code, name, message))
    entries.sort(key=lambda e: e[0])
    for a, b in zip(entries, entries[1:]):
        if a[0] == b[0]:
            fail('code %d listed twice' % a[0])
    names = [e[1] for e in entries]
    if len(set(names)) != len(names):
        fail('a name is listed twice')
    return entries


def build_words(texts):
    """Byte-pair merging; returns (token lists per text, list of multi-byte words)."""
    used = set()
    for t in texts:
        used.update(t)
    free = [i for i in range(WORD_COUNT) if i not in used]
    seqs = [[bytes([c]) for c in t] for t in texts]
    words = []
    while True:
        in_use = set(tok for s in seqs for tok in s if len(tok) > 1)
        if len(in_use) >= len(free):
            break
        counts = {}
        for s in seqs:
            for a, b in zip(s, s[1:]):
                counts[(a, b)] = counts.get((a, b), 0) + 1
        best, best_gain = None, 0
        for pair in sorted(counts):
            gain = counts[pair] - len(pair[0] + pair[1])
            if gain > best_gain:
                best, best_gain = pair, gain
        if best is None:
            break
        merged = best[0] + best[1]
        if len(merged) >= MAX_WORD_LENGTH:
            break
        words.append(merged)
        for i, s in enumerate(seqs):
            out, j = [], 0
            while j < len(s):
                if j + 1 < len(s) and s[j] == best[0] and s[j + 1] == best[1]:
                    out.append(merged)
                    j += 2
                else:
                    out.append(s[j])
                    j += 1
            seqs[i] = out
    # Drop words that no final text uses (intermediate merges), then hand out indexes.
    in_use = set(tok for s in seqs for tok in s if len(tok) > 1)
    words = [w for w in words if w in in_use]
    index_of = {}
    for idx, w in zip(free, words):
        index_of[w] = idx
    return seqs, index_of


def pack(entries):
    texts = []
    for _, name, message in entries:
        texts.append(name)
        texts.append(message)
    seqs, index_of = build_words(texts)

    pool = bytearray()
    packed_offsets = []
    for s in seqs:
        packed = bytes(index_of[tok] if len(tok) > 1 else tok[0] for tok in s)
        at = pool.find(packed)
        if at < 0:
            at = len(pool)
            pool += packed
        packed_offsets.append((at, len(packed)))

    word_area = bytearray()
    word_base = len(pool)
    word_table = [(0, 0)] * WORD_COUNT
    for w in sorted(index_of, key=lambda w: (-len(w), w)):
        at = word_area.find(w)
        if at < 0:
            at = len(word_area)
            word_area += w
        word_table[index_of[w]] = (word_base + at, len(w))
    pool += word_area

    if len(pool) >= MAX_OFFSET or len(pool) >= MAX_WORD_OFFSET:
        fail('text pool too large (%d bytes)' % len(pool))

    rows = []
    for i, (code, name, _) in enumerate(entries):
        (off_name, cb_name), (off_msg, cb_msg) = packed_offsets[2 * i], packed_offsets[2 * i + 1]
        if cb_name > MAX_NAME:
            fail('%s: packed name longer than %d bytes' % (name.decode(), MAX_NAME))
        if cb_msg > MAX_MESSAGE:
            fail('%s: packed message longer than %d bytes' % (name.decode(), MAX_MESSAGE))
        rows.append((code, off_name, cb_name, off_msg, cb_msg, name.decode()))
    return bytes(pool), word_table, rows, sum(len(t) for t in texts)


def expand(pool, word_table, off, cb):
    out = bytearray()
    for b in pool[off:off + cb]:
        woff, wlen = word_table[b]
        out += bytes([b]) if wlen <= 1 else pool[woff:woff + wlen]
    return bytes(out)


def render(entries, pool, word_table, rows, cb_plain):
    for (code, name, message), (_, on, cn, om, cm, _) in zip(entries, rows):
        if expand(pool, word_table, on, cn) != name or expand(pool, word_table, om, cm) != message:
            fail('round trip failed for %s' % name.decode())
    lines = []
    lines.append('/* Generated by tools/gen-err-texts.py from status-texts.txt; do not edit. */')
    lines.append('/* %d codes, %d text bytes packed into %d. */' % (len(rows), cb_plain, len(pool)))
    lines.append('#include "errtext.h"')
    lines.append('')
    lines.append('static const uint8_t g_abStatusTextPacked[%d] =' % len(pool))
    lines.append('{')
    for i in range(0, len(pool), 16):
        lines.append('    ' + ' '.join('0x%02x,' % b for b in pool[i:i + 16]))
    lines.append('};')
    lines.append('')
    lines.append('static const uint32_t g_auStatusTextWords[%d] =' % WORD_COUNT)
    lines.append('{')
    for i in range(0, WORD_COUNT, 4):
        lines.append('    ' + ' '.join('RTERRTEXT_WORD(%5d, %2d),' % word_table[j] for j in range(i, i + 4)))
    lines.append('};')
    lines.append('')
    lines.append('const RTERRTEXTPOOL g_StatusTextPool =')
    lines.append('{ g_abStatusTextPacked, sizeof(g_abStatusTextPacked), RT_ELEMENTS(g_auStatusTextWords), g_auStatusTextWords };')
    lines.append('')
    lines.append('const uint64_t g_aStatusTexts[%d] =' % len(rows))
    lines.append('{')
    for code, on, cn, om, cm, name in rows:
        lines.append('    RTERRTEXT_ENTRY(%6d, %5d, %2d, %5d, %3d), /* %s */' % (code, on, cn, om, cm, name))
    lines.append('};')
    lines.append('')
    lines.append('const size_t g_cStatusTexts = RT_ELEMENTS(g_aStatusTexts);')
    lines.append('')
    return '\n'.join(lines)


def main():
    entries = read_entries(SRC)
    pool, word_table, rows, cb_plain = pack(entries)
    text = render(entries, pool, word_table, rows, cb_plain)
    if '--check' in sys.argv[1:]:
        with open(OUT, encoding='utf-8') as f:
            if f.read() != text:
                fail('%s is stale; rerun tools/gen-err-texts.py' % OUT)
        return
    with open(OUT, 'w', encoding='utf-8') as f:
        f.write(text)
    print('%d codes, %d text bytes packed into %d (+%d word table)' % (len(rows), cb_plain, len(pool), 4 * WORD_COUNT))


if __name__ == '__main__':
    main()
