#!/usr/bin/env python3
"""Prints what a Windows program's resources say of it, as Explorer reads
them: the version resource's fixed versions and strings, and each image of
the program's icon with the size its own header gives.

Usage: pe_resources.py PROGRAM.exe
Lines: "FileVersion 1.3.0.0" and "ProductVersion 1.3.0.0" from the fixed
part, "string NAME=VALUE" for each string, "icon WxH" for each image of
the first icon group, in the group's order.
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def sections(pe):
    header = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[header:header + 4] != b"PE\0\0":
        sys.exit("not a PE file")
    count, optional_size = struct.unpack_from("<H12xH", pe, header + 6)
    table = header + 24 + optional_size
    for i in range(count):
        name, _, rva, _, raw = struct.unpack_from("<8sIIII", pe, table + 40 * i)
        yield name.rstrip(b"\0"), rva, raw


def resources(pe):
    """Maps (type, id) to the data of the first language of each resource."""
    rsrc = next(((rva, raw) for name, rva, raw in sections(pe) if name == b".rsrc"), None)
    if rsrc is None:
        sys.exit("no .rsrc section")
    base_rva, base = rsrc

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", pe, base + offset)
        for i in range(named + numbered):
            key, value = struct.unpack_from("<II", pe, base + offset + 16 + 8 * i)
            yield key, value

    found = {}
    for kind, names in entries(0):
        for ident, languages in entries(names & 0x7FFFFFFF):
            _, leaf = next(entries(languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", pe, base + leaf)
            found[(kind, ident)] = pe[base + rva - base_rva:base + rva - base_rva + size]
    return found


def version_strings(block):
    """Walks VS_VERSIONINFO's tree of (length, value length, type, key)
    blocks, yielding (key, value) for every string."""
    def walk(data, start, end):
        while start < end:
            length, value_length, kind = struct.unpack_from("<HHH", data, start)
            key_end = start + 6
            while data[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = data[start + 6:key_end].decode("utf-16-le")
            value = (key_end + 2 + 3) & ~3
            if kind == 1 and value_length:
                text = data[value:value + 2 * value_length].decode("utf-16-le").rstrip("\0")
                yield key, text
                children = value + 2 * value_length
            else:
                children = value + value_length
            yield from walk(data, (children + 3) & ~3, start + length)
            start = (start + length + 3) & ~3
    yield from walk(block, 0, len(block))


def main(path):
    with open(path, "rb") as program:
        pe = program.read()
    found = resources(pe)
    version = next((data for (kind, _), data in found.items() if kind == RT_VERSION), None)
    if version is None:
        sys.exit("no version resource")
    fixed = version.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        sys.exit("no fixed version information")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", version, fixed + 8)
    for name, ms, ls in (("FileVersion", file_ms, file_ls), ("ProductVersion", product_ms, product_ls)):
        print(f"{name} {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")
    for key, value in version_strings(version):
        print(f"string {key}={value}")

    group = next((data for (kind, _), data in sorted(found.items()) if kind == RT_GROUP_ICON), None)
    if group is None:
        sys.exit("no icon")
    count = struct.unpack_from("<H", group, 4)[0]
    for i in range(count):
        # The group's own entry says the size too, 0 standing for 256.
        listed_width, listed_height = (n or 256 for n in group[6 + 14 * i:6 + 14 * i + 2])
        ident = struct.unpack_from("<H", group, 6 + 14 * i + 12)[0]
        image = found.get((RT_ICON, ident))
        if image is None:
            sys.exit(f"the icon names image {ident}, which is missing")
        if image.startswith(b"\x89PNG\r\n\x1a\n"):
            width, height = struct.unpack_from(">II", image, 16)
        else:
            # A bitmap's height counts its mask too.
            width, height = struct.unpack_from("<ii", image, 4)
            height //= 2
        if (width, height) != (listed_width, listed_height):
            sys.exit(f"icon image {ident} is {width}x{height}, its group says {listed_width}x{listed_height}")
        print(f"icon {width}x{height}")


if __name__ == "__main__":
    main(sys.argv[1])
