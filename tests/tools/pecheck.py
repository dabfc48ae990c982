"""The independent check of every installer the tests build: pefile (python3-pefile), which
shares no code with the builder, reads the file and must find a sound resource tree, a correct
PE checksum, and the resource section on a page of the file and of memory, last but for the
relocations. In each directory table the loader searches, named entries come first, in the
order of their upper-cased UTF-16 units and each name once ignoring case, then the IDs
ascending."""

import pefile

PAGE = 0x1000


class InstallerCheckError(AssertionError):
    pass


def _folded_units(name):
    """NAME as the loader compares resource names: each character upper-cased, as UTF-16 units."""
    folded = "".join(c.upper() if len(c.upper()) == 1 else c for c in name)
    return folded.encode("utf-16-le", "surrogatepass")


def order_problem(where, entries):
    """Why the directory table ENTRIES (pefile's) is not in the loader's search order, or None."""
    names = [e for e in entries if e.name is not None]
    ids = [e.id for e in entries if e.name is None]
    keys = []
    for e in names:
        units = _folded_units(str(e.name))
        keys.append(tuple(int.from_bytes(units[i:i + 2], "little") for i in range(0, len(units), 2)))
    if entries[:len(names)] != names or keys != sorted(set(keys)):
        return "%s: named entries %s are not first, sorted and unique ignoring case" % (where, [str(e.name) for e in names])
    if ids != sorted(set(ids)):
        return "%s: IDs %s are not ascending" % (where, ids)
    return None


def check_installer(path):
    """{(type, name, language): size} of PATH's resources, after the checks above; names are
    ints or str."""
    pe = pefile.PE(path)
    try:
        problems = list(pe.get_warnings())
        if not pe.verify_checksum():
            problems.append("PE checksum %#x, pefile computes %#x" % (pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum()))
        names = [s.Name.rstrip(b"\0").decode() for s in pe.sections]
        if ".rsrc" not in names or names[names.index(".rsrc") + 1:] not in ([], [".reloc"]):
            problems.append("sections %s: the resources are not last but for the relocations" % names)
        rsrc = pe.sections[names.index(".rsrc")] if ".rsrc" in names else None
        if rsrc is not None and (rsrc.PointerToRawData % PAGE or rsrc.VirtualAddress % PAGE):
            problems.append("the resources start at file offset %#x, address %#x: not on a page"
                            % (rsrc.PointerToRawData, rsrc.VirtualAddress))
        leaves = {}
        directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
        tables = [("the types", directory.entries if directory else [])]
        for kind in directory.entries if directory else []:
            tables.append(("the names of type %s" % (kind.name or kind.id), kind.directory.entries))
            for name in kind.directory.entries:
                tables.append(("the languages of %s/%s" % (kind.name or kind.id, name.name or name.id),
                               name.directory.entries))
                for lang in name.directory.entries:
                    rva, size = lang.data.struct.OffsetToData, lang.data.struct.Size
                    if rsrc is None or not (rsrc.VirtualAddress <= rva and rva + size
                                            <= rsrc.VirtualAddress + rsrc.Misc_VirtualSize):
                        problems.append("resource %s/%s/%s lies outside the resource section" % (kind.id, name.name, lang.id))
                    key = (kind.id if kind.name is None else str(kind.name),
                           name.id if name.name is None else str(name.name), lang.id)
                    leaves[key] = size
        if not leaves:
            problems.append("pefile finds no resources")
        problems += [p for p in (order_problem(where, entries) for where, entries in tables) if p]
        if problems:
            raise InstallerCheckError("%s: %s" % (path, "; ".join(problems)))
        return leaves
    finally:
        pe.close()
