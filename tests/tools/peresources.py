"""Reads the resource tree of a PE file: {(type, name, language): bytes}. Names are ints or str."""

import struct


def _section_for(sections, rva):
    for va, vsize, raw, rawsize in sections:
        if va <= rva < va + max(vsize, rawsize):
            return va, raw
    raise ValueError(f"RVA {rva:#x} lies in no section")


def read_resources(path):
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    nsections, = struct.unpack_from("<H", data, pe + 6)
    optsize, = struct.unpack_from("<H", data, pe + 20)
    opt = pe + 24
    magic, = struct.unpack_from("<H", data, opt)
    dirs = opt + (96 if magic == 0x10B else 112)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, dirs + 2 * 8)
    sections = []
    for i in range(nsections):
        s = opt + optsize + 40 * i
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, s + 8)
        sections.append((va, vsize, raw, rawsize))
    if not rsrc_rva:
        return {}
    va, raw = _section_for(sections, rsrc_rva)
    base = raw + (rsrc_rva - va)

    def off(rva):
        sva, sraw = _section_for(sections, rva)
        return sraw + (rva - sva)

    def name_of(entry_name):
        if entry_name & 0x80000000:
            p = base + (entry_name & 0x7FFFFFFF)
            n, = struct.unpack_from("<H", data, p)
            return data[p + 2:p + 2 + 2 * n].decode("utf-16-le")
        return entry_name

    def walk(table, depth, path, out):
        named, ids = struct.unpack_from("<HH", data, base + table + 12)
        for i in range(named + ids):
            ename, target = struct.unpack_from("<II", data, base + table + 16 + 8 * i)
            key = path + (name_of(ename),)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, depth + 1, key, out)
            else:
                drva, dsize = struct.unpack_from("<II", data, base + target)
                p = off(drva)
                out[key] = data[p:p + dsize]

    out = {}
    walk(0, 0, (), out)
    return out
