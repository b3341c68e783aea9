#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (tests/fuzz/corpus/TARGET/) from the fixture
drawings: small slices and small whole drawings, each prefixed with the parameter bytes its
target reads first. Run again when the fixtures change; the output is deterministic.

  make_seeds.py [FIXTURES] [--converter PROGRAM]

With the converter (default build/test/vemla-planex when it exists), a few fixtures are also
converted and slices of that DXF output join the DXF and modeler seeds."""
import argparse
import pathlib
import struct
import subprocess
import tempfile

here = pathlib.Path(__file__).resolve().parent
_args = argparse.ArgumentParser()
_args.add_argument("fixtures", nargs="?", default=str(here.parents[2] / "shared" / "fixtures" / "dwg"))
_args.add_argument("--converter", default=str(here.parents[1] / "build" / "test" / "vemla-planex"))
args = _args.parse_args()
fixtures = pathlib.Path(args.fixtures)
out_root = here / "corpus"
MAX_WHOLE = 40_000
# A DXF seed holds the sections' heads and this many bytes of records at most.
MAX_DXF_SEED = 12_000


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


# --- DXF text: pairs, sections, records ---------------------------------------------------

def dxf_pairs(data):
    """(code, value) pairs of a DXF text file, values as bytes without the line end."""
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    out = []
    for i in range(0, len(lines) - 1, 2):
        try:
            out.append((int(lines[i]), lines[i + 1]))
        except ValueError:
            break
    return out


def dxf_sections(pairs):
    """Section name -> (head pairs up to the first record, records as lists of pairs)."""
    out, i = {}, 0
    while i + 1 < len(pairs):
        if pairs[i] == (0, b"SECTION") and pairs[i + 1][0] == 2:
            name, j, head = pairs[i + 1][1].decode("latin-1"), i + 2, []
            while j < len(pairs) and pairs[j][0] != 0:
                head.append(pairs[j])
                j += 1
            records = []
            while j < len(pairs) and pairs[j] != (0, b"ENDSEC"):
                rec = [pairs[j]]
                j += 1
                while j < len(pairs) and pairs[j][0] != 0:
                    rec.append(pairs[j])
                    j += 1
                records.append(rec)
            out[name] = (head, records)
            i = j
        i += 1
    return out


def pairs_text(pairs):
    return b"".join(b"%3d\r\n%s\r\n" % (c, v) for c, v in pairs)


def section_pairs(name, head, records):
    return [(0, b"SECTION"), (2, name.encode())] + head + [p for r in records for p in r] + [(0, b"ENDSEC")]


def spread_records(records, limit, seen):
    """Records packed into groups of at most `limit` text bytes: the first two of each record
    name not yet `seen` in other files, so that a few small seeds hold every kind there is."""
    picked = []
    for r in records:
        n = seen.get(r[0][1], 0)
        if n < 2 and len(pairs_text(r)) <= limit:
            picked.append(r)
        seen[r[0][1]] = n + 1
    groups, cur, size = [], [], 0
    for r in picked:
        n = len(pairs_text(r))
        if cur and size + n > limit:
            groups.append(cur)
            cur, size = [], 0
        cur.append(r)
        size += n
    if cur:
        groups.append(cur)
    return groups


def dxf_record_seeds(data, seen):
    """Small DXF files from one DXF: the version header, then CLASSES and a group of OBJECTS
    records, or a group of ENTITIES records; each ends with EOF."""
    sections = dxf_sections(dxf_pairs(data))
    head = sections.get("HEADER", ([], []))[0]
    version = [p for k, p in enumerate(head) if k > 0 and head[k - 1] == (9, b"$ACADVER")][:1]
    header = section_pairs("HEADER", [(9, b"$ACADVER")] + version if version else [], [])
    out = []
    classes = section_pairs("CLASSES", *sections["CLASSES"]) if "CLASSES" in sections else []
    if len(pairs_text(classes)) > MAX_DXF_SEED // 2:
        classes = []
    for name in ("OBJECTS", "ENTITIES"):
        if name not in sections:
            continue
        shead, records = sections[name]
        for k, group in enumerate(spread_records(records, MAX_DXF_SEED, seen.setdefault(name, {}))):
            body = header + (classes if name == "OBJECTS" else []) + section_pairs(name, shead, group)
            out.append((f"{name.lower()}-{k}", body + [(0, b"EOF")]))
    return out


def binary_dxf(pairs):
    """The pairs as binary DXF after the sentinel: two-byte codes, values by the code's type."""
    out = bytearray()
    for c, v in pairs:
        out += struct.pack("<h", c)
        t = dxf_value_type(c)
        try:
            if t == "d":
                out += struct.pack("<d", float(v))
            elif t in ("h", "i", "q"):
                n = int(v)
                out += struct.pack("<" + t, max(min(n, (1 << (8 * struct.calcsize(t) - 1)) - 1), -(1 << (8 * struct.calcsize(t) - 1))))
            elif t == "b":
                out.append(1 if int(v) else 0)
            elif t == "x":
                chunk = bytes.fromhex(v.decode())[:255]
                out += bytes([len(chunk)]) + chunk
            else:
                out += v + b"\x00"
        except ValueError:
            out = out[:-2]
    return bytes(out)


def dxf_value_type(c):
    for lo, hi, t in ((10, 59, "d"), (60, 79, "h"), (90, 99, "i"), (110, 149, "d"), (160, 169, "q"),
                      (170, 179, "h"), (210, 239, "d"), (270, 289, "h"), (290, 299, "b"), (310, 319, "x"),
                      (370, 389, "h"), (400, 409, "h"), (420, 429, "i"), (440, 459, "i"), (460, 469, "d"),
                      (1004, 1004, "x"), (1010, 1059, "d"), (1060, 1070, "h"), (1071, 1071, "i")):
        if lo <= c <= hi:
            return t
    return "s"


def converted(dwg, release=None):
    """Our own DXF output of one fixture, or None without the converter."""
    exe = pathlib.Path(args.converter)
    if not exe.is_file():
        return None
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "out.dxf"
        cmd = [str(exe)] + (["--as", release] if release else []) + ["-o", str(out), str(dwg)]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return out.read_bytes() if out.is_file() else None


# --- modeler data ---------------------------------------------------------------------------

def modeler_texts(data):
    """The SAT text of each 3DSOLID/REGION/BODY record as the DXF stores it (still encoded)."""
    entities = dxf_sections(dxf_pairs(data)).get("ENTITIES", ([], []))[1]
    out = []
    for r in entities:
        if r[0][1] not in (b"3DSOLID", b"REGION", b"BODY"):
            continue
        text = b""
        for c, v in r:
            if c == 1:
                text += v + b"\n"
            elif c == 3:
                text = text[:-1] + v + b"\n" if text.endswith(b"\n") else text + v + b"\n"
        if text:
            out.append(text)
    return out


def decode_acis_text(text):
    out = bytearray()
    for c in text:
        if c >= 0x80 or c in (9, 10, 13, 32):
            out.append(c)
        elif 0x40 <= c <= 0x5F:
            out.append(159 - c)
        else:
            out.append(c ^ 0x5F)
    return bytes(out)


def cut_lines(text, limit):
    if len(text) <= limit:
        return text
    return text[:text.rfind(b"\n", 0, limit) + 1]


def asm_blobs(data):
    """The SAB data of each ASM_Data record of an ACDSDATA section."""
    records = dxf_sections(dxf_pairs(data)).get("ACDSDATA", ([], []))[1]
    out = []
    for r in records:
        blob, on = b"", False
        for c, v in r:
            if c == 2:
                on = v == b"ASM_Data"
            elif c == 310 and on:
                blob += bytes.fromhex(v.decode())
        if blob:
            out.append(blob)
    return out


def acds_segment(blobs, handles):
    """A data segment of the data-storage section: header, record table (handle, offset) and
    the blobs from 16 * units bytes after the segment start."""
    table = b"".join(struct.pack("<IIIII", 20, 0, h, 0, o)
                     for h, o in zip(handles, [sum(len(b) for b in blobs[:k]) for k in range(len(blobs))]))
    units = (48 + len(table) + 15) // 16 + 1
    start = 16 * units
    body = b"".join(blobs)
    seg = bytearray(b"\xac\xd5_data_" + bytes(8) + struct.pack("<Q", start + len(body)) + bytes(12)
                    + struct.pack("<I", units) + bytes(8))
    seg += table + b"\x00" * (start - 48 - len(table))
    return bytes(seg) + body


def segment_header():
    """The 80-byte header that splits a blob running over two data pages."""
    h = bytearray(80)
    h[0:8] = b"\xac\xd5blob01"
    struct.pack_into("<I", h, 12, 1)
    struct.pack_into("<Q", h, 16, 48)
    struct.pack_into("<Q", h, 40, 0x5555555555555555)
    return bytes(h)


# --- compound files -------------------------------------------------------------------------

def ole_payload(data):
    """The binary data (group 310) of the first OLE2FRAME record of a DXF."""
    entities = dxf_sections(dxf_pairs(data)).get("ENTITIES", ([], []))[1]
    for r in entities:
        if r[0][1] == b"OLE2FRAME":
            return b"".join(bytes.fromhex(v.decode()) for c, v in r if c == 310)
    return None


def cfb_streams(f):
    """Directory entries (name, type, left, right, child, data) of a version-3 compound file."""
    sector = 1 << struct.unpack_from("<H", f, 30)[0]
    def sec(i):
        return f[(i + 1) * sector:(i + 2) * sector]
    fat = []
    for s in struct.unpack_from("<109I", f, 76):
        if s < 0xFFFFFFFA:
            fat += struct.unpack(f"<{sector // 4}I", sec(s))
    def chain(s):
        out = b""
        while s < 0xFFFFFFFA and s < len(fat) and len(out) < len(f):
            out += sec(s)
            s = fat[s]
        return out
    d = chain(struct.unpack_from("<I", f, 48)[0])
    entries = []
    for k in range(len(d) // 128):
        e = d[128 * k:128 * k + 128]
        n = struct.unpack_from("<H", e, 64)[0]
        entries.append((e[:max(n - 2, 0)].decode("utf-16le"), e[66], e[116:120], struct.unpack_from("<I", e, 120)[0]))
    mini = chain(struct.unpack_from("<I", entries[0][2])[0])
    minifat = struct.unpack(f"<{len(chain(struct.unpack_from('<I', f, 60)[0])) // 4}I", chain(struct.unpack_from("<I", f, 60)[0]))
    out = []
    for name, kind, start, size in entries[1:]:
        if kind != 2:
            continue
        s, data = struct.unpack("<I", start)[0], b""
        if size < 4096:
            while s < 0xFFFFFFFA and s < len(minifat) and len(data) < size:
                data += mini[s * 64:(s + 1) * 64]
                s = minifat[s]
        else:
            data = chain(s)
        out.append((name, data[:size]))
    return out


def cfb_file(streams, storage=None):
    """A version-3 compound file (512-byte sectors) of the root's streams, and of one storage's
    when given: small streams in the mini stream, others in sectors of their own."""
    def key(name):
        return (len(name), name.upper())
    entries = [["Root Entry", 5, []]]
    def add(parent, name, kind, data=b""):
        entries.append([name, kind, [], data])
        entries[parent][2].append(len(entries) - 1)
        return len(entries) - 1
    for name, data in streams:
        add(0, name, 2, data)
    if storage:
        s = add(0, storage[0], 1)
        for name, data in storage[1]:
            add(s, name, 2, data)
    mini, minifat, big = bytearray(), [], []
    starts = {}
    for i, e in enumerate(entries[1:], 1):
        if e[1] != 2:
            continue
        if len(e[3]) < 4096:
            n = (len(e[3]) + 63) // 64
            starts[i] = len(minifat) if n else 0xFFFFFFFE
            minifat += [len(minifat) + k + 1 for k in range(n - 1)] + ([0xFFFFFFFE] if n else [])
            mini += e[3] + bytes(n * 64 - len(e[3]))
        else:
            big.append(i)
    dir_sectors = (len(entries) + 3) // 4
    minifat_sectors = max(1, (len(minifat) * 4 + 511) // 512)
    mini_sectors = (len(mini) + 511) // 512
    layout = [("fat", 1), ("dir", dir_sectors), ("minifat", minifat_sectors), ("mini", mini_sectors)]
    layout += [(i, (len(entries[i][3]) + 511) // 512) for i in big]
    first, fat, at = {}, [], 0
    for name, n in layout:
        first[name] = at if n else 0xFFFFFFFE
        fat += [0xFFFFFFFD] if name == "fat" else [at + k + 1 for k in range(n - 1)] + ([0xFFFFFFFE] if n else [])
        at += n
    assert len(fat) <= 128
    for i in big:
        starts[i] = first[i]
    def tree(children):
        """Children as a balanced binary tree in name order: its root entry."""
        kids = sorted(children, key=lambda c: key(entries[c][0]))
        def build(lo, hi):
            if lo >= hi:
                return 0xFFFFFFFF
            mid = (lo + hi) // 2
            links[kids[mid]] = (build(lo, mid), build(mid + 1, hi))
            return kids[mid]
        return build(0, len(kids))
    links = {}
    child = {i: tree(e[2]) for i, e in enumerate(entries) if e[1] in (1, 5)}
    d = bytearray()
    for i, e in enumerate(entries):
        name = e[0].encode("utf-16le")
        left, right = links.get(i, (0xFFFFFFFF, 0xFFFFFFFF))
        if e[1] == 5:
            start, size = first["mini"], len(mini)
        elif e[1] == 2:
            start, size = starts[i], len(e[3])
        else:
            start, size = 0, 0
        d += (name + bytes(64 - len(name)) + struct.pack("<HBB", len(name) + 2, e[1], 1)
              + struct.pack("<III", left, right, child.get(i, 0xFFFFFFFF)) + bytes(36)
              + struct.pack("<IQ", start, size))
    d += bytes(dir_sectors * 512 - len(d))
    head = bytearray(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
                     + bytes(10) + struct.pack("<IIIIIIII", 1, first["dir"], 0, 4096, first["minifat"],
                                                minifat_sectors, 0xFFFFFFFE, 0))
    head += struct.pack("<I", 0) + b"\xff" * (4 * 108)
    body = struct.pack("<128I", *(fat + [0xFFFFFFFF] * (128 - len(fat))))
    body += d
    mf = struct.pack(f"<{len(minifat)}I", *minifat)
    body += mf + b"\xff" * (minifat_sectors * 512 - len(mf))
    body += mini + bytes(mini_sectors * 512 - len(mini))
    for i in big:
        data = entries[i][3]
        body += data + bytes((len(data) + 511) // 512 * 512 - len(data))
    return bytes(head) + body


def modeler_and_storage_seeds():
    sat_sources, dxf_sources = [], []
    for rel in ("r13/example_r13", "r14/example_r14", "r2000/TS1"):
        ref = fixtures / f"{rel}.reference.dxf"
        if ref.is_file():
            sat_sources.append((rel.replace("/", "-"), ref.read_bytes()))
    ours = {}
    for rel in ("r2000/TS1", "r2004/Surface", "r13/example_r13"):
        dwg = fixtures / f"{rel}.dwg"
        if dwg.is_file():
            ours[rel] = (converted(dwg), converted(dwg, "r2018"))
    for rel, (plain, _) in ours.items():
        if plain:
            sat_sources.append((rel.replace("/", "-") + "-ours", plain))
    for name, data in sat_sources:
        for k, text in enumerate(modeler_texts(data)[:3]):
            text = cut_lines(text, 6000)
            put("sat", f"{name}-{k}", b"\x01" + text)
            put("sat", f"{name}-{k}-plain", b"\x00" + decode_acis_text(text))
    blobs = []
    for rel, (_, r2018) in ours.items():
        for k, blob in enumerate(asm_blobs(r2018 or b"")[:3]):
            blobs.append(blob)
            if len(blob) <= 16_000:
                put("sab", f"{rel.replace('/', '-')}-{k}", blob)
    blobs.sort(key=len)
    small = [b for b in blobs if len(b) <= 6000][:3]
    if len(small) >= 2:
        put("acds", "records", b"\x01" + acds_segment(small, [1, 2, 3][:len(small)]))
        put("acds", "records-other-handles", b"\x00" + acds_segment(small, [0x20, 0x21, 0x22][:len(small)]))
        split = small[0][:len(small[0]) // 2] + segment_header() + small[0][len(small[0]) // 2:]
        put("acds", "records-split", b"\x01" + acds_segment([split] + small[1:], [1, 2, 3][:len(small)]))
        put("acds", "pattern", b"\x03" + bytes(40) + b"".join(b + bytes(7) for b in small))
    for rel in ("r2000/TS1",):
        ref = fixtures / f"{rel}.reference.dxf"
        payload = ole_payload(ref.read_bytes()) if ref.is_file() else None
        if not payload:
            continue
        at = payload.find(b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")
        streams = cfb_streams(payload[at:])
        sliced = [(n, d[:1500]) for n, d in streams]
        put("compound_file", "ole2frame", payload[:at] + cfb_file(sliced) + b"trailing")
        put("compound_file", "ole2frame-big-stream", payload[:at] + cfb_file(
            [(n, d[:4608] if len(d) >= 4608 else d[:700]) for n, d in streams]))
        put("compound_file", "storage", cfb_file(sliced[:2], ("VBA", [("dir", bytes(range(1, 200))), ("Module1", sliced[-1][1][:300])])))
        summary = b"\xfe\xff\x00\x00" + struct.pack("<I", 0x0A000006) + bytes(16) + struct.pack("<I", 1) + bytes(16) + struct.pack("<I", 48) \
            + struct.pack("<II", 40, 2) + struct.pack("<II", 2, 24) + struct.pack("<II", 3, 32) \
            + struct.pack("<HHI", 2, 0, 1252) + struct.pack("<HHI", 30, 0, 4) + b"abc\x00"
        put("compound_file", "property-set", cfb_file([("\x05SummaryInformation", summary)] + sliced[:1]))


def dxf_object_seeds():
    sources = []
    for p in sorted(fixtures.glob("*/*.reference.dxf")):
        if p.stat().st_size <= 600_000:
            sources.append((f"{p.parent.name}-{p.stem.replace('.reference', '')}", p.read_bytes()))
    for rel in ("r2018/sample_2018", "r2000/TS1", "r2004/Surface", "r2013/Leader"):
        dwg = fixtures / f"{rel}.dwg"
        data = converted(dwg) if dwg.is_file() else None
        if data:
            sources.append((rel.replace("/", "-") + "-ours", data))
    seen = {}
    for name, data in sources:
        for seed, pairs in dxf_record_seeds(data, seen):
            text = pairs_text(pairs)
            put("dxf_text", f"{name}-{seed}", b"\x01" + text if len(text) % 3 == 0 else b"\x00" + text)
            if seed.startswith("objects"):
                put("dxf_binary", f"{name}-{seed}", binary_dxf(pairs))
                put("dxf_writer", f"dxf-{name}-{seed}", bytes([0xFF if len(text) % 2 else len(text) % 8]) + text)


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
    modeler_and_storage_seeds()
    dxf_object_seeds()


if __name__ == "__main__":
    main()
