"""Writes the new image in one pass: the headers, the kept sections, the resource section and
the relocations, summing the PE checksum as the bytes go out. The time stamp and the checksum
are written last, over the zeros the headers carry for them.

The checksum is the PE/COFF one: the file as 16-bit little-endian words added with the carries
folded back in (a ones' complement sum), without the checksum field, plus the file's length.
That sum is the file's value modulo 0xFFFF, which a chunk's bytes give at once read as one
little-endian number (2^16 is 1 modulo 0xFFFF); a chunk that starts at an odd offset shifts its
bytes by one place (a factor 256)."""

import os
import struct
import zlib

from . import pe_image, resource_tree

MODULUS = 0xFFFF


def _residue(chunk):
    """int.from_bytes(CHUNK) modulo 0xFFFF; big chunks are folded in halves at 16-bit places,
    which keeps the value and is much quicker than dividing the whole number."""
    value = int.from_bytes(chunk, "little")
    bits = value.bit_length()
    while bits > 64:
        shift = (bits // 2 + 15) // 16 * 16
        value = (value & ((1 << shift) - 1)) + (value >> shift)
        bits = value.bit_length()
    return value % MODULUS


class SummingWriter:
    """A file written front to back that keeps the checksum's sum and a CRC of its bytes."""

    def __init__(self, f):
        self.f = f
        self.position = 0
        self.residue = 0
        self.crc = 0

    def write(self, chunk):
        if not len(chunk):
            return
        self.f.write(chunk)
        self.residue = (self.residue + _residue(chunk) * (256 if self.position & 1 else 1)) % MODULUS
        self.crc = zlib.crc32(chunk, self.crc)
        self.position += len(chunk)

    def add_value(self, offset, data):
        """Counts DATA, written later at OFFSET over zeros, into the sum."""
        self.residue = (self.residue + _residue(data) * (256 if offset & 1 else 1)) % MODULUS

    def checksum(self):
        # The folded sum is 0 only for a file of zeros; an image starts with "MZ", so a
        # residue of 0 is the folded value 0xFFFF.
        folded = self.residue or MODULUS
        return (folded + self.position) & 0xFFFFFFFF


def write_image(path_fd, image, layout, plan, time_stamp):
    """Writes the image to the open file descriptor PATH_FD. TIME_STAMP is a number, or None
    for one derived from the bytes written (a CRC of the whole file without time stamp and
    checksum). Returns the time stamp used."""
    with os.fdopen(path_fd, "wb", buffering=1 << 16) as f:
        out = SummingWriter(f)
        out.write(pe_image.headers(image, layout))
        for section in layout.kept:
            if section.raw_size:
                out.write(bytes(section.raw_offset - out.position))
                out.write(section.raw)
        out.write(bytes(layout.resources.raw_offset - out.position))
        resource_tree.write_section(plan, out, image.file_alignment)
        if layout.relocations is not None:
            out.write(bytes(layout.relocations.raw_offset - out.position))
            out.write(layout.relocations.raw)
        if out.position != layout.file_size:
            raise pe_image.ImageError("the written image is not the size its headers give")
        if time_stamp is None:
            time_stamp = out.crc
        stamp = struct.pack("<I", time_stamp)
        out.add_value(pe_image.time_stamp_offset(image), stamp)
        f.flush()
        f.seek(pe_image.time_stamp_offset(image))
        f.write(stamp)
        f.seek(pe_image.checksum_offset(image))
        f.write(struct.pack("<I", out.checksum()))
    return time_stamp
