"""The finished stub as the builder reads it: its image, the layout of the new image, and the
resources it carries."""

import os

from . import pe_image, resource_tree, version_info

# The stub shipped beside the builder (package data of qarn_build), which --stub defaults to.
FILE_NAME = "QarnStub.exe"
PACKAGED_STUB = os.path.join(os.path.dirname(os.path.abspath(__file__)), FILE_NAME)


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
        if resource.type == resource_tree.RT_VERSION:
            version = version_info.product_version(resource.data)
            if version:
                return version
    return None


def file_product_version(path):
    """The product version of the stub file PATH, or None."""
    with open(path, "rb") as f:
        return product_version(read_stub(f.read())[2])
