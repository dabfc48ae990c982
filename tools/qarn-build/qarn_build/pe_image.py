"""The parts of a 32-bit PE image that the builder reads from the stub and writes anew, as the
PE/COFF specification lays them out: the COFF file header, the optional header's sizes,
alignments, checksum and data directories, and the section table.

The builder keeps every section before the resources byte for byte at its place, writes a new
resource section after them and moves the base relocations, which must be the only section
after the resources, behind it. Nothing the code refers to moves."""

import struct

PE_SIGNATURE = b"PE\0\0"
PE32_MAGIC = 0x10B
SECTION_HEADER_SIZE = 40
DIRECTORY_RESOURCE = 2
DIRECTORY_SECURITY = 4
DIRECTORY_BASERELOC = 5
SCN_CNT_INITIALIZED_DATA = 0x00000040
# The page of x86 Windows: a section that starts on one in the file and in memory is mapped in
# place by the loader instead of being read in.
PAGE_SIZE = 0x1000

# Offsets inside the COFF file header (after the signature) and the PE32 optional header.
COFF_NUMBER_OF_SECTIONS = 2
COFF_TIME_DATE_STAMP = 4
COFF_POINTER_TO_SYMBOL_TABLE = 8    # then NumberOfSymbols
COFF_SIZE_OF_OPTIONAL_HEADER = 16
COFF_HEADER_SIZE = 20
OPT_SIZE_OF_INITIALIZED_DATA = 8
OPT_SECTION_ALIGNMENT = 32
OPT_FILE_ALIGNMENT = 36
OPT_SIZE_OF_IMAGE = 56
OPT_SIZE_OF_HEADERS = 60
OPT_CHECKSUM = 64
OPT_NUMBER_OF_RVA_AND_SIZES = 92
OPT_DATA_DIRECTORIES = 96


class ImageError(Exception):
    pass


def align_up(value, alignment):
    return (value + alignment - 1) // alignment * alignment


class Section:
    """One entry of the section table; RAW is the section's bytes in the file."""

    def __init__(self, name, virtual_size, virtual_address, raw_size, raw_offset, characteristics, raw):
        self.name = name
        self.virtual_size = virtual_size
        self.virtual_address = virtual_address
        self.raw_size = raw_size
        self.raw_offset = raw_offset
        self.characteristics = characteristics
        self.raw = raw

    def contains(self, rva):
        return self.virtual_address <= rva < self.virtual_address + max(self.virtual_size, self.raw_size)

    def virtual_end(self):
        return self.virtual_address + max(self.virtual_size, 1)


class Image:
    """A parsed PE32 image: DATA is the whole file; offsets point into it."""

    def __init__(self, data):
        self.data = data
        if len(data) < 0x40 or data[:2] != b"MZ":
            raise ImageError("it is not a Windows program (no MZ header)")
        self.pe_offset, = struct.unpack_from("<I", data, 0x3C)
        if data[self.pe_offset:self.pe_offset + 4] != PE_SIGNATURE:
            raise ImageError("it is not a Windows program (no PE header)")
        self.coff_offset = self.pe_offset + 4
        self.section_count, = struct.unpack_from("<H", data, self.coff_offset + COFF_NUMBER_OF_SECTIONS)
        optional_size, = struct.unpack_from("<H", data, self.coff_offset + COFF_SIZE_OF_OPTIONAL_HEADER)
        self.optional_offset = self.coff_offset + COFF_HEADER_SIZE
        magic, = struct.unpack_from("<H", data, self.optional_offset)
        if magic != PE32_MAGIC:
            raise ImageError("it is not a 32-bit Windows program (PE32)")
        self.section_alignment = self.u32(OPT_SECTION_ALIGNMENT)
        self.file_alignment = self.u32(OPT_FILE_ALIGNMENT)
        self.size_of_headers = self.u32(OPT_SIZE_OF_HEADERS)
        self.directory_count = self.u32(OPT_NUMBER_OF_RVA_AND_SIZES)
        self.section_table = self.optional_offset + optional_size
        if (self.section_table + SECTION_HEADER_SIZE * self.section_count > self.size_of_headers
                or self.size_of_headers > len(data) or self.directory_count <= DIRECTORY_BASERELOC):
            raise ImageError("its headers are damaged")
        self.sections = [self.read_section(i) for i in range(self.section_count)]

    def u32(self, optional_field):
        return struct.unpack_from("<I", self.data, self.optional_offset + optional_field)[0]

    def read_section(self, index):
        offset = self.section_table + SECTION_HEADER_SIZE * index
        name, vsize, va, raw_size, raw_offset = struct.unpack_from("<8sIIII", self.data, offset)
        characteristics, = struct.unpack_from("<I", self.data, offset + 36)
        if raw_offset + raw_size > len(self.data):
            raise ImageError("a section lies past the end of the file")
        raw = self.data[raw_offset:raw_offset + raw_size]
        return Section(name.rstrip(b"\0").decode("ascii", "replace"), vsize, va, raw_size, raw_offset,
                       characteristics, raw)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional_offset + OPT_DATA_DIRECTORIES + 8 * index)

    def section_of_directory(self, index):
        rva, size = self.directory(index)
        if not rva:
            return None
        return next((s for s in self.sections if s.contains(rva)), None)


class Layout:
    """Where the new image puts what: the kept sections (the last one possibly grown by the
    zeros that start the resources on a page), the resource section and the relocations.
    The resources' address is known at once; the rest once place() is given their size."""

    def __init__(self, image):
        self.image = image
        resources = image.section_of_directory(DIRECTORY_RESOURCE)
        if resources is None:
            raise ImageError("it has no resources")
        at = image.sections.index(resources)
        relocations = image.section_of_directory(DIRECTORY_BASERELOC)
        after = image.sections[at + 1:]
        if after and after != [relocations]:
            raise ImageError("its resources are not its last section (only the relocations may follow)")
        for index in range(image.directory_count):
            holder = image.section_of_directory(index)
            # The certificate table's entry is a file offset, not an address.
            if index not in (DIRECTORY_RESOURCE, DIRECTORY_BASERELOC, DIRECTORY_SECURITY) and holder is not None \
                    and holder in (resources, relocations):
                raise ImageError(f"its data directory {index} lies in the resources or relocations")
        self.old_resources = resources
        self.old_relocations = relocations
        # The image is written front to back: the kept sections' bytes follow the headers and
        # each other in the file.
        end = image.size_of_headers
        for s in image.sections[:at]:
            if s.raw_size:
                if s.raw_offset < end:
                    raise ImageError("its sections overlap its headers or each other in the file")
                end = s.raw_offset + s.raw_size
        self.kept = [Section(s.name, s.virtual_size, s.virtual_address, s.raw_size, s.raw_offset, s.characteristics,
                             s.raw) for s in image.sections[:at]]

        # The resources start on a page of the file: zeros fill the last kept section with raw
        # data up to it, in the file and in memory, so that no byte lies outside a section.
        with_raw = [s for s in self.kept if s.raw_size]
        last = max(with_raw, key=lambda s: s.raw_offset) if with_raw else None
        raw_end = last.raw_offset + last.raw_size if last else align_up(image.size_of_headers, image.file_alignment)
        self.resource_offset = align_up(raw_end, PAGE_SIZE)
        if last and self.resource_offset > raw_end:
            last.raw += bytes(self.resource_offset - raw_end)
            last.raw_size = len(last.raw)
            last.virtual_size = max(last.virtual_size, last.raw_size)
            later = [s.virtual_address for s in self.kept if s.virtual_address > last.virtual_address]
            if later and last.virtual_address + last.virtual_size > min(later):
                raise ImageError("its sections leave no room to start the resources on a page")
        kept_end = max((s.virtual_end() for s in self.kept), default=image.section_alignment)
        self.resource_rva = align_up(kept_end, image.section_alignment)

    def place(self, resource_size):
        image = self.image
        self.resources = Section(self.old_resources.name, resource_size, self.resource_rva,
                                 align_up(resource_size, image.file_alignment), self.resource_offset,
                                 self.old_resources.characteristics, None)
        self.relocations = None
        self.relocation_directory = (0, 0)
        old = self.old_relocations
        if old is not None:
            old_rva, size = image.directory(DIRECTORY_BASERELOC)
            rva = align_up(self.resource_rva + resource_size, image.section_alignment)
            self.relocations = Section(old.name, old.virtual_size, rva, old.raw_size,
                                       self.resources.raw_offset + self.resources.raw_size, old.characteristics, old.raw)
            self.relocation_directory = (rva + old_rva - old.virtual_address, size)
        self.sections = self.kept + [self.resources] + ([self.relocations] if self.relocations else [])
        last_section = self.sections[-1]
        self.size_of_image = align_up(last_section.virtual_end(), image.section_alignment)
        self.file_size = last_section.raw_offset + last_section.raw_size

        def initialized(sections):
            return sum(s.raw_size for s in sections if s.characteristics & SCN_CNT_INITIALIZED_DATA)
        self.initialized_delta = initialized(self.sections) - initialized(image.sections)


def headers(image, layout):
    """The new image's headers (SizeOfHeaders bytes), with the time stamp and checksum 0: the
    writer fills them in once every byte is written."""
    data = bytearray(image.data[:image.size_of_headers])
    struct.pack_into("<H", data, image.coff_offset + COFF_NUMBER_OF_SECTIONS, len(layout.sections))
    struct.pack_into("<I", data, image.coff_offset + COFF_TIME_DATE_STAMP, 0)
    # A symbol table lies after the sections, where the resources now are: it is not carried.
    struct.pack_into("<II", data, image.coff_offset + COFF_POINTER_TO_SYMBOL_TABLE, 0, 0)
    opt = image.optional_offset
    old_initialized, = struct.unpack_from("<I", data, opt + OPT_SIZE_OF_INITIALIZED_DATA)
    struct.pack_into("<I", data, opt + OPT_SIZE_OF_INITIALIZED_DATA,
                     max(0, old_initialized + layout.initialized_delta) & 0xFFFFFFFF)
    struct.pack_into("<I", data, opt + OPT_SIZE_OF_IMAGE, layout.size_of_image)
    struct.pack_into("<I", data, opt + OPT_CHECKSUM, 0)
    directories = opt + OPT_DATA_DIRECTORIES
    struct.pack_into("<II", data, directories + 8 * DIRECTORY_RESOURCE, layout.resources.virtual_address,
                     layout.resources.virtual_size)
    struct.pack_into("<II", data, directories + 8 * DIRECTORY_BASERELOC, *layout.relocation_directory)
    # A signature of the stub does not cover the new image; the signer writes a new one.
    struct.pack_into("<II", data, directories + 8 * DIRECTORY_SECURITY, 0, 0)
    for index, section in enumerate(layout.sections):
        offset = image.section_table + SECTION_HEADER_SIZE * index
        struct.pack_into("<IIII", data, offset + 8, section.virtual_size, section.virtual_address,
                         section.raw_size, section.raw_offset)
        struct.pack_into("<I", data, offset + 36, section.characteristics)
    return bytes(data)


def time_stamp_offset(image):
    return image.coff_offset + COFF_TIME_DATE_STAMP


def checksum_offset(image):
    return image.optional_offset + OPT_CHECKSUM
