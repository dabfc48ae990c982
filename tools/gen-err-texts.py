#!/usr/bin/env python3
"""Pack the status code texts into constant C++ tables.

Reads Runtime/common/err/status-texts.txt (code|name|message per line) and writes
Runtime/common/err/errtext-status-data.cpp: the packed text pool, its 256-entry word table
and one 64-bit entry per code, sorted by code.

Packing: every text is a sequence of one-byte word indexes. A word of length 0 or 1 stands
for the index byte itself, so every byte that occurs in the texts keeps its own index; the
remaining indexes are given to multi-byte words chosen greedily, each round the substring
that saves the most pool bytes, and every text is spelled with the fewest tokens. Packed texts
share their bytes where one contains another or overlaps the start of another, and words are
stored only where the bytes before them do not already hold them.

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
MAX_CANDIDATE = 10      # longest substring tried as a word (below MAX_WORD_LENGTH); the
                        # greedy choice packs these texts tighter with short words only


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


def optimal_tokens(text, words, lengths):
    """The fewest tokens (words or single bytes) that spell the text; also the cost from each
    position to the end and from the start to each position, for the word search."""
    n = len(text)
    suffix, step = [0] * (n + 1), [1] * (n + 1)
    for i in range(n - 1, -1, -1):
        suffix[i] = suffix[i + 1] + 1
        for cb in lengths:
            if i + cb <= n and suffix[i + cb] + 1 < suffix[i] and text[i:i + cb] in words:
                suffix[i], step[i] = suffix[i + cb] + 1, cb
    prefix = [0] * (n + 1)
    for j in range(1, n + 1):
        prefix[j] = prefix[j - 1] + 1
        for cb in lengths:
            if j - cb >= 0 and prefix[j - cb] + 1 < prefix[j] and text[j - cb:j] in words:
                prefix[j] = prefix[j - cb] + 1
    tokens, i = [], 0
    while i < n:
        tokens.append(text[i:i + step[i]])
        i += step[i]
    return tokens, prefix, suffix


def overlap(a, b):
    """Length of the longest proper end of a that starts b."""
    for k in range(min(len(a), len(b)) - 1, 0, -1):
        if a.endswith(b[:k]):
            return k
    return 0


def word_bytes_cost(word, words):
    """Bytes the word adds to the word area: none inside a longer word, less what it shares
    with the words it contains or overlaps."""
    if any(word in w for w in words):
        return 0
    cost = len(word) - sum(len(w) for w in words if w in word)
    shared = max([overlap(w, word) for w in words] + [overlap(word, w) for w in words] + [0])
    return max(cost - shared, 0)


def build_words(texts):
    """Greedy word choice: each round adds the substring that saves the most bytes, counting
    the tokens an optimal parse saves and the bytes the word itself costs in the pool.
    Returns (token lists per text, index per multi-byte word)."""
    used = set()
    for t in texts:
        used.update(t)
    free = [i for i in range(WORD_COUNT) if i not in used]
    places = {}
    for ti, t in enumerate(texts):
        for i in range(len(t)):
            for cb in range(2, min(MAX_CANDIDATE, len(t) - i) + 1):
                places.setdefault(t[i:i + cb], []).append((ti, i))
    candidates = sorted(c for c, p in places.items() if len(p) >= 2)
    words = set()
    while len(words) < len(free):
        lengths = sorted(set(len(w) for w in words))
        parses = [optimal_tokens(t, words, lengths) for t in texts]
        best, best_gain = None, 0
        for c in candidates:
            if c in words:
                continue
            # Tokens saved with c used once per text: the best split around one place of c.
            new_cost = {}
            for ti, i in places[c]:
                _, prefix, suffix = parses[ti]
                cost = prefix[i] + 1 + suffix[i + len(c)]
                if cost < new_cost.get(ti, suffix[0]):
                    new_cost[ti] = cost
            gain = sum(parses[ti][2][0] - cost for ti, cost in new_cost.items())
            if gain <= best_gain:
                continue
            gain -= word_bytes_cost(c, words)
            if gain > best_gain:
                best, best_gain = c, gain
        if best is None:
            break
        words.add(best)
    lengths = sorted(set(len(w) for w in words))
    seqs = [optimal_tokens(t, words, lengths)[0] for t in texts]
    index_of = dict(zip(sorted(words), free))
    return seqs, index_of


def superstring(pieces):
    """A short byte string that contains every piece: contained pieces dropped, then the
    pair with the longest overlap merged until none overlaps. Returns it and the pieces kept."""
    kept = []
    for p in sorted(set(pieces), key=lambda p: (-len(p), p)):
        if not any(p in k for k in kept):
            kept.append(p)
    while True:
        best = (0, None, None)
        for a, pa in enumerate(kept):
            for b, pb in enumerate(kept):
                if a != b and min(len(pa), len(pb)) - 1 > best[0]:
                    k = overlap(pa, pb)
                    if k > best[0]:
                        best = (k, a, b)
        k, a, b = best
        if a is None:
            break
        merged = kept[a] + kept[b][k:]
        kept = [p for i, p in enumerate(kept) if i not in (a, b)] + [merged]
    return b''.join(kept)


def pack(entries):
    texts = []
    for _, name, message in entries:
        texts.append(name)
        texts.append(message)
    seqs, index_of = build_words(texts)

    # Packed texts share bytes where one contains another or one's end starts another; the
    # words follow, each one found in the bytes before it where it can be.
    packed = [bytes(index_of[tok] if len(tok) > 1 else tok[0] for tok in s) for s in seqs]
    pool = bytearray(superstring(packed))
    packed_offsets = [(pool.find(p), len(p)) for p in packed]
    pool += superstring([w for w in index_of if w not in pool] or [b''])
    assert MAX_CANDIDATE < MAX_WORD_LENGTH
    word_table = [(0, 0)] * WORD_COUNT
    for w, idx in index_of.items():
        word_table[idx] = (pool.find(w), len(w))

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
