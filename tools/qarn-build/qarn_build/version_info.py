"""The VERSIONINFO resource (VS_VERSIONINFO): the fixed part, which the installer reads its
version from, and the strings that Explorer shows under Properties, Details.

Each block is a header (length, value length, type), a NUL-terminated UTF-16 key, the value and
the children, each of them starting on a 32-bit boundary."""

import struct

FIXED_SIGNATURE = 0xFEEF04BD
FIXED_STRUCTURE_VERSION = 0x00010000
FILE_FLAGS_MASK = 0x3F
FILE_OS_NT_WINDOWS32 = 0x40004
FILE_TYPE_APP = 1
# U.S. English in Unicode (code page 1200), the string table's key and the translation.
LANGUAGE_ID = 0x0409
CODE_PAGE_UNICODE = 1200
BINARY, TEXT = 0, 1
BLOCK_HEADER_SIZE = 6
ROOT_KEY = "VS_VERSION_INFO"
# VS_FIXEDFILEINFO: thirteen 32-bit fields, after the root block's header and key.
FIXED_FORMAT = "<13I"
FIXED_OFFSET = (BLOCK_HEADER_SIZE + 2 * (len(ROOT_KEY) + 1) + 3) // 4 * 4


def _pad(data):
    data += bytes(-len(data) % 4)


def _block(key, value=b"", value_length=0, kind=TEXT, children=()):
    data = bytearray(BLOCK_HEADER_SIZE) + (key + "\0").encode("utf-16-le")
    _pad(data)
    data += value
    for child in children:
        _pad(data)
        data += child
    struct.pack_into("<HHH", data, 0, len(data), value_length, kind)
    return bytes(data)


def _string(key, text):
    value = (text + "\0").encode("utf-16-le")
    return _block(key, value, len(value) // 2)


def version_resource(version, strings):
    """VERSION: four numbers; STRINGS: [(key, text)] in the order they are written."""
    major, minor, build, revision = version
    ms, ls = (major << 16) | minor, (build << 16) | revision
    fixed = struct.pack(FIXED_FORMAT, FIXED_SIGNATURE, FIXED_STRUCTURE_VERSION, ms, ls, ms, ls, FILE_FLAGS_MASK, 0,
                        FILE_OS_NT_WINDOWS32, FILE_TYPE_APP, 0, 0, 0)
    table = _block("%04x%04x" % (LANGUAGE_ID, CODE_PAGE_UNICODE), children=[_string(k, v) for k, v in strings])
    string_info = _block("StringFileInfo", children=[table])
    translation = _block("Translation", struct.pack("<HH", LANGUAGE_ID, CODE_PAGE_UNICODE), 4, BINARY)
    var_info = _block("VarFileInfo", children=[translation])
    return _block(ROOT_KEY, fixed, len(fixed), BINARY, [string_info, var_info])


def product_version(data):
    """The product version a.b.c.d of the VERSIONINFO bytes DATA, from its fixed part, or None."""
    if len(data) < FIXED_OFFSET + struct.calcsize(FIXED_FORMAT):
        return None
    signature, _, _, _, ms, ls = struct.unpack_from(FIXED_FORMAT, data, FIXED_OFFSET)[:6]
    if signature != FIXED_SIGNATURE:
        return None
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
