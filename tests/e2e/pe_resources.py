"""Reads the resources of a PE file (32 or 64 bits), written from the published file format so
the tests see what Windows' own loader would find, independently of the builder's code.

    resources = read_resources(Path("app.exe"))
    resources[(10, "FLASHRES")]          # RCDATA by number, names as stored (upper case)
    resources[("RT_RCDATA", "NOTES")]    # a type stored as a name
"""

from __future__ import annotations

import struct
from pathlib import Path

RT_RCDATA = 10
_RESOURCE_DIRECTORY = 2


class PeFormatError(ValueError):
    pass


def _sections(data: bytes) -> tuple[list[tuple[int, int, int, int]], int, int]:
    if data[:2] != b"MZ":
        raise PeFormatError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeFormatError("no PE signature")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    rva, size = struct.unpack_from("<II", data, directories + 8 * _RESOURCE_DIRECTORY)
    sections = []
    table = optional + optional_size
    for i in range(count):
        vsize, vaddr, rsize, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        sections.append((vaddr, max(vsize, rsize), raw, rsize))
    return sections, rva, size


def _offset(sections, rva: int) -> int:
    for vaddr, vsize, raw, rsize in sections:
        if vaddr <= rva < vaddr + vsize and rva - vaddr < rsize:
            return raw + rva - vaddr
    raise PeFormatError(f"RVA {rva:#x} is in no section")


def _entries(data: bytes, base: int, offset: int):
    named, numbered = struct.unpack_from("<12xHH", data, base + offset)
    for i in range(named + numbered):
        key, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
        if key & 0x80000000:
            at = base + (key & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, at)[0]
            key = data[at + 2: at + 2 + 2 * length].decode("utf-16-le")
        yield key, target


def read_resources(path: Path) -> dict[tuple, bytes]:
    """{(type, name): data} for the first language of each resource; types and names are ints
    or the strings stored in the file."""
    data = Path(path).read_bytes()
    sections, rva, size = _sections(data)
    if rva == 0 or size == 0:
        return {}
    base = _offset(sections, rva)
    found = {}
    for rtype, type_dir in _entries(data, base, 0):
        for name, name_dir in _entries(data, base, type_dir & 0x7FFFFFFF):
            for _language, leaf in _entries(data, base, name_dir & 0x7FFFFFFF):
                data_rva, data_size = struct.unpack_from("<II", data, base + leaf)
                start = _offset(sections, data_rva)
                found.setdefault((rtype, name), data[start:start + data_size])
    return found


RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def _align(offset: int) -> int:
    return (offset + 3) & ~3


def _version_node(data: bytes, at: int):
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    pos = _align(key_end + 2)
    size = value_length * 2 if value_type == 1 else value_length
    value = data[pos:pos + size]
    pos = _align(pos + size)
    children = []
    while pos < at + length:
        child = _version_node(data, pos)
        children.append(child)
        pos = _align(pos + struct.unpack_from("<H", data, pos)[0])
    return key, value, children


def read_version_info(data: bytes) -> tuple[tuple[int, int, int, int], dict[str, str]]:
    """The file version (four numbers) and the texts of every string table of a VS_VERSIONINFO
    resource, read as the published layout describes it."""
    key, fixed, children = _version_node(data, 0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise PeFormatError("not a version resource")
    high, low = struct.unpack_from("<II", fixed, 8)
    texts = {}
    for child_key, _, tables in children:
        if child_key != "StringFileInfo":
            continue
        for _, _, strings in tables:
            for name, value, _ in strings:
                texts[name] = value.decode("utf-16-le").rstrip("\0")
    return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF), texts
