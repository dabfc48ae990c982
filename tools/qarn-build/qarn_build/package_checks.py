"""What the builder refuses because the installer could never install it.

Each check returns None or the reason, worded for the release engineer; the builder puts the
package in front of it.
"""

# Every extracted file is handed to the Windows Installer (.msi) or lies beside one (.cab); any
# other suffix stops the installer in the middle of a run, after the packages before it.
SUFFIXES = (".msi", ".cab")
# Characters Windows keeps out of file names (besides the separators and control characters).
RESERVED_CHARACTERS = '<>:"|?*'
# Device names Windows opens instead of a file, whatever suffix follows them.
DEVICE_NAMES = frozenset(
    ["CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"]
    + [f"{device}{n}" for device in ("COM", "LPT") for n in list("0123456789") + ["\u00b9", "\u00b2", "\u00b3"]])
# Bidirectional embeddings, overrides and isolates: they make a name display as another one
# ("setup\u202egpj.msi" shows as "setupism.jpg").
BIDI_CONTROLS = frozenset(chr(c) for c in list(range(0x202A, 0x202F)) + list(range(0x2066, 0x206A)))
# The noncharacters the installer's conversion of a name to UTF-16 refuses: it could not write
# the file.
NONCHARACTERS = frozenset("\ufffe\uffff")


def name_problem(name):
    """Why Windows cannot hold NAME as a file in the extraction directory, or None."""
    if name in ("", ".", ".."):
        return f"the file name '{name}' names no file"
    if "/" in name or "\\" in name:
        return f"the file name '{name}' holds a directory separator and would leave the extraction directory"
    for c in name:
        if c in RESERVED_CHARACTERS:
            return f"the file name '{name}' holds '{c}', which Windows does not allow in file names"
        if ord(c) < 0x20:
            return f"the file name holds the control character U+{ord(c):04X}, which Windows does not allow"
        if c in NONCHARACTERS:
            return (f"the file name holds the noncharacter U+{ord(c):04X}, which the installer cannot convert to "
                    "a Windows file name")
        if c in BIDI_CONTROLS:
            return (f"the file name holds the bidirectional control character U+{ord(c):04X}, which makes it "
                    "display as another name")
    if name[-1] in ". ":
        return f"the file name '{name}' ends in {'a dot' if name[-1] == '.' else 'a blank'}, which Windows drops"
    stem = name.split(".", 1)[0].rstrip(" ")
    if stem.upper() in DEVICE_NAMES:
        return f"the file name '{name}' is the device {stem.upper()}, which Windows opens instead of a file"
    return None


def undecodable(text):
    """Does TEXT hold bytes that were no UTF-8 (Python's stand-ins for them, lone surrogates)?
    They have no UTF-16 form."""
    return any("\ud800" <= c <= "\udfff" for c in text)


def text_problem(option, text):
    """Why TEXT cannot go into the file's version resource as the value of OPTION, or None:
    control characters and double quotes are refused (they break the line or the quoting of
    every tool that shows or edits the text)."""
    if undecodable(text):
        return f"{option} holds bytes that are no UTF-8 text"
    for c in text:
        if c == '"':
            return f"{option} must not hold a double quote: '{text}'"
        if ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0:
            return f"{option} must not hold the control character U+{ord(c):04X}"
    return None


def suffix_of(name):
    dot = name.rfind(".")
    return name[dot:].lower() if dot > 0 else ""


def suffix_problem(name):
    if suffix_of(name) not in SUFFIXES:
        return (f"the file name '{name}' ends neither in .msi nor in .cab: the installer would stop there, "
                "after installing the packages before it")
    return None


def cabinet_problem(name, arch_is_any):
    # A package for one architecture is written under a random name, so the database that
    # refers to the cabinet by its name would not find it.
    if suffix_of(name) == ".cab" and not arch_is_any:
        return (f"the cabinet '{name}' is for one architecture only: it would be extracted under a random "
                "name the .msi cannot find; use 'any'")
    return None


def fold_case(name):
    """The name as Windows compares file names: each character upper-cased on its own."""
    return "".join(c.upper() if len(c.upper()) == 1 else c for c in name)


def duplicate_names(names):
    """Pairs (first index, later index) of names that are equal ignoring case."""
    seen = {}
    pairs = []
    for i, name in enumerate(names):
        key = fold_case(name)
        if key in seen:
            pairs.append((seen[key], i))
        else:
            seen[key] = i
    return pairs
