"""An icon file (.ico) as the resources Explorer shows: each image an RT_ICON, and one
RT_GROUP_ICON that lists them (the icon file's directory with resource IDs in place of file
offsets)."""

import struct

ICON_FILE_TYPE = 1
DIRECTORY_SIZE = 6
FILE_ENTRY_SIZE = 16
# The icon group's ID: the first (and only) group is the one Explorer shows.
GROUP_ID = 1


class IconError(Exception):
    pass


def icon_resources(data, source):
    """(group bytes, [(icon ID, image bytes)]) from the bytes of an icon file."""
    if len(data) < DIRECTORY_SIZE:
        raise IconError(f"{source} is not an icon file (.ico)")
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if reserved != 0 or kind != ICON_FILE_TYPE or count == 0 or len(data) < DIRECTORY_SIZE + FILE_ENTRY_SIZE * count:
        raise IconError(f"{source} is not an icon file (.ico)")
    group = bytearray(struct.pack("<HHH", 0, ICON_FILE_TYPE, count))
    images = []
    for i in range(count):
        entry = DIRECTORY_SIZE + FILE_ENTRY_SIZE * i
        described = data[entry:entry + 12]
        size, offset = struct.unpack_from("<II", data, entry + 8)
        if size == 0 or offset + size > len(data) or offset < DIRECTORY_SIZE + FILE_ENTRY_SIZE * count:
            raise IconError(f"{source}: image {i + 1} of the icon lies outside the file")
        icon_id = i + 1
        group += described + struct.pack("<H", icon_id)
        images.append((icon_id, data[offset:offset + size]))
    return bytes(group), images
