#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (tests/fuzz/corpus/TARGET/) from the fixture
drawings: small slices and small whole drawings, each prefixed with the parameter bytes its
target reads first. Run again when the fixtures change; the output is deterministic."""
import pathlib
import struct
import sys

here = pathlib.Path(__file__).resolve().parent
fixtures = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parents[2] / "shared" / "fixtures" / "dwg"
out_root = here / "corpus"
MAX_WHOLE = 40_000


def drawings(release):
    d = fixtures / release
    return sorted(d.glob("*.dwg")) if d.is_dir() else []


def put(target, name, data):
    d = out_root / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def magic(n):
    state, out = 1, bytearray()
    for _ in range(n):
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        out.append((state >> 16) & 0xFF)
    return bytes(out)


def ac18_system_pages(data):
    """The page map and section map pages (compressed data and sizes) of a 2004-style file."""
    if len(data) < 0x100:
        return []
    inner = bytes(a ^ b for a, b in zip(data[0x80:0x80 + 0x6C], magic(0x6C)))
    if inner[:11] != b"AcFssFcAJMB":
        return []
    at = struct.unpack_from("<Q", inner, 0x54)[0] + 0x100
    if at + 20 > len(data):
        return []
    _, decompressed, compressed, compression, _ = struct.unpack_from("<5I", data, at)
    page = data[at + 20:at + 20 + compressed]
    return [(decompressed, compression, page)]


def main():
    small = [p for r in ("r13", "r14", "r2000", "r2004", "r2007", "r2010", "r2013", "r2018")
             for p in drawings(r) if p.stat().st_size <= MAX_WHOLE]
    # The smallest drawings of each release, whole.
    by_release = {}
    for p in sorted(small, key=lambda p: (p.stat().st_size, str(p))):
        by_release.setdefault(p.parent.name, []).append(p)
    picked = sorted(q for ps in by_release.values() for q in ps[:2])
    for i, p in enumerate(picked):
        data = p.read_bytes()
        put("dwg_file", f"{p.parent.name}-{p.stem}", data)
        put("dxf_writer", f"{p.parent.name}-{p.stem}", bytes([0xFF if i % 2 else i % 8]) + data)
    for i, p in enumerate(small[:8]):
        data = p.read_bytes()
        put("bit_reader", f"{p.stem}", bytes([i, 40]) + bytes(range(80)) + data[0x100:0x500])
        put("merged_reader", f"{p.stem}", bytes([i, 0, 4, 0, 0, 60]) + bytes(range(60)) + data[0x100:0x500])
        put("dwg_sections", f"{p.stem}", bytes([i * 4 + i % 3, 0]) + data[0x60:0x1060])
    for p in drawings("r12"):
        data = p.read_bytes()
        if len(data) <= MAX_WHOLE:
            put("r12", p.stem, data)
    for release in ("r2004", "r2010", "r2013", "r2018"):
        for p in drawings(release)[:3]:
            for decompressed, compression, page in ac18_system_pages(p.read_bytes()):
                put("decompress_ac18", f"{release}-{p.stem}", struct.pack("<I", decompressed) + page)
                put("ac18_maps", f"{release}-{p.stem}",
                    struct.pack("<IBIH", 2, 1 if compression == 2 else 0, 0x7400, 16) + bytes(16) + page)
    for j, p in enumerate(sorted(drawings("r2007"), key=lambda p: p.stat().st_size)[:3]):
        data = p.read_bytes()
        if j == 0:
            put("ac21_maps", p.stem, data[6:])
        put("reed_solomon", p.stem, struct.pack("<IIBB", 0x2D0, 0x2D0, 3, 1) + data[0x80:0x80 + 765])
        put("decompress_ac21", p.stem, struct.pack("<HBI", 0x1000, 32, 0x200) + data[0x80:0x480])
    for p in sorted(fixtures.glob("*/*.reference.dxf"))[:4]:
        text = p.read_bytes()
        put("dxf_text", f"{p.parent.name}-{p.stem}", b"\x00" + text[:6000])
        put("code_page", f"{p.parent.name}-{p.stem}", bytes([30]) + text[:2000])
    put("dxf_binary", "header", b"\x00\x00SECTION\x00\x02\x00HEADER\x00\x09\x00$ACADVER\x00\x01\x00AC1015\x00"
        b"\x00\x00ENDSEC\x00\x00\x00SECTION\x00\x02\x00ENTITIES\x00\x00\x00LINE\x00\x08\x000\x00"
        b"\x0a\x00" + struct.pack("<d", 1.0) + b"\x14\x00" + struct.pack("<d", 2.0) + b"\x00\x00ENDSEC\x00\x00\x00EOF\x00")
    for pick, text in ((0, "plain"), (30, "caf\xe9 \\U+00E9 \\M+1A4A2"), (128, "\x88\x61"), (64, "\x80\x81")):
        put("code_page", f"text-{pick}", bytes([pick]) + text.encode("latin-1"))
    # Records framed at offset 0: a size, then bits of a LINE, a LAYER and a DICTIONARY.
    for code, version in ((19, 2), (51, 2), (42, 4), (19, 5), (501, 7)):
        put("object_record", f"type-{code}-{version}",
            struct.pack("<HB", code, version) + b"\x40\x00" + bytes(range(1, 65)))


if __name__ == "__main__":
    main()
