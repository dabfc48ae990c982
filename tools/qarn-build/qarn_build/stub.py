"""The finished stub as the builder reads it: its image, the layout of the new image, and the
resources it carries."""

import struct

from . import pe_image, resource_tree

VERSION_FIXED_OFFSET = 40           # VS_FIXEDFILEINFO after the block header and its key
VERSION_FIXED_SIGNATURE = 0xFEEF04BD
VERSION_PRODUCT_OFFSET = 16         # dwProductVersionMS, then dwProductVersionLS


def read_stub(data):
    """(image, layout, [Resource]) of the stub's bytes DATA; raises ImageError or TreeError."""
    image = pe_image.Image(data)
    layout = pe_image.Layout(image)
    rva, size = image.directory(pe_image.DIRECTORY_RESOURCE)
    start = rva - layout.old_resources.virtual_address
    return image, layout, resource_tree.read_tree(layout.old_resources.raw[start:start + size], rva)


def product_version(resources):
    """The product version a.b.c.d of the stub's VERSIONINFO, or None."""
    for resource in resources:
        data = resource.data
        if resource.type == resource_tree.RT_VERSION and len(data) >= VERSION_FIXED_OFFSET + 52:
            signature, = struct.unpack_from("<I", data, VERSION_FIXED_OFFSET)
            ms, ls = struct.unpack_from("<II", data, VERSION_FIXED_OFFSET + VERSION_PRODUCT_OFFSET)
            if signature == VERSION_FIXED_SIGNATURE:
                return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return None
