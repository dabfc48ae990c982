"""The resource section as the PE/COFF specification lays it out: a tree of directory tables
(type, name, language), the name strings, the data entries, and the data.

The builder reads the stub's tree (its manifest and version), replaces or adds entries, and
writes the section anew. Data comes from memory or is streamed from a file in fixed-size
chunks, so the builder's memory does not grow with the payload."""

import struct

from .package_checks import fold_case
from .pe_image import align_up

RT_ICON = 3
RT_RCDATA = 10
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
LANG_EN_US = 1033

DIRECTORY_TABLE_SIZE = 16
DIRECTORY_ENTRY_SIZE = 8
DATA_ENTRY_SIZE = 16
SUBDIRECTORY_FLAG = 0x80000000
NAME_STRING_FLAG = 0x80000000
# Each resource's data starts on an 8-byte boundary, as the platform's resource compiler does.
DATA_ALIGNMENT = 8
# Package bytes are copied in chunks of this size.
COPY_CHUNK = 1 << 20


class TreeError(Exception):
    pass


class FileData:
    """Resource data to be streamed from PATH: SIZE bytes, checked again as they are read."""

    def __init__(self, path, size):
        self.path = path
        self.size = size


class Resource:
    """One leaf of the tree. NAME and TYPE are ints (IDs) or str (names); DATA is bytes or a
    FileData."""

    def __init__(self, type_, name, language, data, codepage=0):
        self.type = type_
        self.name = name
        self.language = language
        self.data = data
        self.codepage = codepage

    def key(self):
        """The loader compares names ignoring case: names that differ only in case are one."""
        return (_folded(self.type), _folded(self.name), self.language)

    def size(self):
        return self.data.size if isinstance(self.data, FileData) else len(self.data)


def read_tree(section_bytes, section_rva):
    """The leaves of a resource section: [Resource], with their data copied out."""
    data = section_bytes

    def check(offset, size):
        if offset < 0 or offset + size > len(data):
            raise TreeError("its resource tree points past the resource section")

    def name_of(field):
        if not field & NAME_STRING_FLAG:
            return field
        offset = field & ~NAME_STRING_FLAG
        check(offset, 2)
        length, = struct.unpack_from("<H", data, offset)
        check(offset + 2, 2 * length)
        try:
            return data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le")
        except UnicodeDecodeError:
            raise TreeError("its resource tree holds a name that is not UTF-16 text")

    def walk(offset, path, depth, out):
        if depth > 2:
            raise TreeError("its resource tree is deeper than type, name and language")
        check(offset, DIRECTORY_TABLE_SIZE)
        named, ids = struct.unpack_from("<HH", data, offset + 12)
        check(offset + DIRECTORY_TABLE_SIZE, DIRECTORY_ENTRY_SIZE * (named + ids))
        for i in range(named + ids):
            field, target = struct.unpack_from("<II", data, offset + DIRECTORY_TABLE_SIZE + DIRECTORY_ENTRY_SIZE * i)
            key = path + (name_of(field),)
            if target & SUBDIRECTORY_FLAG:
                walk(target & ~SUBDIRECTORY_FLAG, key, depth + 1, out)
            elif depth != 2:
                raise TreeError("its resource tree has data above the language level")
            else:
                check(target, DATA_ENTRY_SIZE)
                rva, size, codepage = struct.unpack_from("<III", data, target)
                check(rva - section_rva, size)
                start = rva - section_rva
                out.append(Resource(key[0], key[1], key[2], bytes(data[start:start + size]), codepage))

    out = []
    if data:
        walk(0, (), 0, out)
    return out


def merge(kept, added):
    """KEPT with every entry of ADDED, an added one replacing a kept one of the same type,
    name and language."""
    replaced = {r.key() for r in added}
    return [r for r in kept if r.key() not in replaced] + list(added)


def _folded(identifier):
    """A name as the loader compares it (as Windows compares file names); an ID as it is."""
    return fold_case(identifier) if isinstance(identifier, str) else identifier


def _order(identifier):
    """Named entries first, in the order of their upper-cased UTF-16 code units, then IDs
    ascending: the order in which the loader searches a directory table."""
    if isinstance(identifier, str):
        encoded = _folded(identifier).encode("utf-16-le")
        return (0, struct.unpack("<%dH" % (len(encoded) // 2), encoded), 0)
    return (1, (), identifier)


class SectionPlan:
    """The byte layout of a new resource section for RESOURCES at SECTION_RVA: the head (every
    directory table, name string and data entry, in memory) and where each resource's data
    goes. Data held in memory comes first, streamed data after it."""

    def __init__(self, resources, section_rva):
        keys = [r.key() for r in resources]
        if len(set(keys)) != len(keys):
            raise TreeError("two resources with the same type, name and language")
        tree = {}
        for r in resources:
            tree.setdefault(r.type, {}).setdefault(r.name, {})[r.language] = r
        types = sorted(tree, key=_order)
        names = [(t, n) for t in types for n in sorted(tree[t], key=_order)]
        leaves = [tree[t][n][lang] for t, n in names for lang in sorted(tree[t][n], key=_order)]

        def table_size(count):
            return DIRECTORY_TABLE_SIZE + DIRECTORY_ENTRY_SIZE * count

        # Directory tables breadth first: the root, the type tables, the name tables.
        offset = table_size(len(types))
        type_tables = {}
        for t in types:
            type_tables[t] = offset
            offset += table_size(len(tree[t]))
        name_tables = {}
        for t, n in names:
            name_tables[(t, n)] = offset
            offset += table_size(len(tree[t][n]))
        strings = {}
        for identifier in [t for t in types] + [n for _, n in names]:
            if isinstance(identifier, str) and identifier not in strings:
                strings[identifier] = offset
                offset += 2 + len(identifier.encode("utf-16-le"))
        offset = align_up(offset, 4)
        entries = {}
        for leaf in leaves:
            entries[leaf.key()] = offset
            offset += DATA_ENTRY_SIZE
        self.data_order = ([r for r in leaves if not isinstance(r.data, FileData)]
                           + [r for r in leaves if isinstance(r.data, FileData)])
        self.data_offsets = {}
        for leaf in self.data_order:
            offset = align_up(offset, DATA_ALIGNMENT)
            self.data_offsets[leaf.key()] = offset
            offset += leaf.size()
        self.size = offset

        head = bytearray(self.data_offsets[self.data_order[0].key()] if self.data_order else offset)

        def put_table(at, children, target_of):
            named = sum(1 for c in children if isinstance(c, str))
            struct.pack_into("<IIHHHH", head, at, 0, 0, 0, 0, named, len(children) - named)
            for i, child in enumerate(children):
                field = NAME_STRING_FLAG | strings[child] if isinstance(child, str) else child
                struct.pack_into("<II", head, at + DIRECTORY_TABLE_SIZE + DIRECTORY_ENTRY_SIZE * i, field,
                                 target_of(child))

        put_table(0, types, lambda t: SUBDIRECTORY_FLAG | type_tables[t])
        for t in types:
            put_table(type_tables[t], sorted(tree[t], key=_order),
                      lambda n, t=t: SUBDIRECTORY_FLAG | name_tables[(t, n)])
        for t, n in names:
            put_table(name_tables[(t, n)], sorted(tree[t][n], key=_order),
                      lambda lang, t=t, n=n: entries[tree[t][n][lang].key()])
        for text, at in strings.items():
            encoded = text.encode("utf-16-le")
            struct.pack_into("<H", head, at, len(encoded) // 2)
            head[at + 2:at + 2 + len(encoded)] = encoded
        for leaf in leaves:
            struct.pack_into("<IIII", head, entries[leaf.key()], section_rva + self.data_offsets[leaf.key()],
                             leaf.size(), leaf.codepage, 0)
        self.head = bytes(head)


def write_section(plan, out, file_alignment):
    """Writes the section of PLAN to OUT (a writer with write() and a position), zero-padded to
    FILE_ALIGNMENT. Streamed data is read in chunks of COPY_CHUNK bytes; a file that is no longer
    the size it had raises TreeError."""
    out.write(plan.head)
    written = len(plan.head)
    chunk = bytearray(COPY_CHUNK)
    view = memoryview(chunk)
    for leaf in plan.data_order:
        start = plan.data_offsets[leaf.key()]
        if start > written:
            out.write(bytes(start - written))
            written = start
        if isinstance(leaf.data, FileData):
            _copy_file(leaf.data, out, view)
        else:
            out.write(leaf.data)
        written += leaf.size()
    padded = align_up(written, file_alignment)
    out.write(bytes(padded - written))


def _copy_file(source, out, view):
    remaining = source.size
    try:
        with open(source.path, "rb", buffering=0) as f:
            while remaining:
                n = f.readinto(view[:min(remaining, len(view))])
                if not n:
                    break
                out.write(view[:n])
                remaining -= n
            if remaining or f.read(1):
                raise TreeError(f"the package {source.path} changed its size while the installer was written")
    except OSError as e:
        raise TreeError(f"cannot read the package {source.path}: {e.strerror}")
