#!/usr/bin/env python3
"""Writes a copy of a TrueType font that keeps only the outlines of the characters the game bakes.

The browser build packs the font into its download, and the game bakes printable ASCII and the
multiplication sign (src/render/font.cpp), so every other outline is dead weight. Glyph numbers, the
character map and the metrics stay as they are, so the copy bakes exactly as the original does; only
the outlines of other glyphs become empty, and the tables the baker never reads are left out.

    subset_font.py IN.ttf OUT.ttf
"""
import struct
import sys

# What src/render/font.cpp bakes.
CODEPOINTS = list(range(32, 127)) + [0xD7]
# What stb_truetype reads to bake and measure glyphs.
KEPT_TABLES = [b"cmap", b"glyf", b"head", b"hhea", b"hmtx", b"loca", b"maxp"]


def read_tables(data):
    count = struct.unpack_from(">H", data, 4)[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag] = data[offset:offset + length]
    return tables


def glyph_ids(cmap, codepoints):
    """Glyph numbers of the codepoints through the Unicode BMP map (format 4)."""
    count = struct.unpack_from(">H", cmap, 2)[0]
    sub = None
    for i in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", cmap, 4 + 8 * i)
        if (platform, encoding) in ((3, 1), (0, 3)) and struct.unpack_from(">H", cmap, offset)[0] == 4:
            sub = offset
            break
    if sub is None:
        raise SystemExit("subset_font: no Unicode character map (format 4) in the font")
    segs = struct.unpack_from(">H", cmap, sub + 6)[0] // 2
    ends = sub + 14
    starts = ends + 2 * segs + 2
    deltas = starts + 2 * segs
    ranges = deltas + 2 * segs
    ids = {}
    for cp in codepoints:
        for s in range(segs):
            end, start = struct.unpack_from(">H", cmap, ends + 2 * s)[0], struct.unpack_from(">H", cmap, starts + 2 * s)[0]
            if not start <= cp <= end:
                continue
            delta = struct.unpack_from(">h", cmap, deltas + 2 * s)[0]
            range_offset = struct.unpack_from(">H", cmap, ranges + 2 * s)[0]
            if range_offset == 0:
                glyph = (cp + delta) & 0xFFFF
            else:
                at = ranges + 2 * s + range_offset + 2 * (cp - start)
                glyph = struct.unpack_from(">H", cmap, at)[0]
                glyph = (glyph + delta) & 0xFFFF if glyph else 0
            ids[cp] = glyph
            break
    return ids


def components(outline):
    """The glyph numbers a composite outline is built from."""
    if len(outline) < 10 or struct.unpack_from(">h", outline, 0)[0] >= 0:
        return []
    found, at = [], 10
    while True:
        flags, glyph = struct.unpack_from(">HH", outline, at)
        found.append(glyph)
        at += 4 + (4 if flags & 0x1 else 2)
        at += 2 if flags & 0x8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        if not flags & 0x20:
            return found


def subset(data):
    tables = read_tables(data)
    long_loca = struct.unpack_from(">h", tables[b"head"], 50)[0] == 1
    glyph_count = struct.unpack_from(">H", tables[b"maxp"], 4)[0]
    loca = tables[b"loca"]
    offsets = (struct.unpack_from(f">{glyph_count + 1}I", loca) if long_loca
               else [2 * v for v in struct.unpack_from(f">{glyph_count + 1}H", loca)])
    glyf = tables[b"glyf"]
    outline = lambda g: glyf[offsets[g]:offsets[g + 1]]

    keep = {0} | set(glyph_ids(tables[b"cmap"], CODEPOINTS).values())
    todo = list(keep)
    while todo:
        for part in components(outline(todo.pop())):
            if part not in keep:
                keep.add(part)
                todo.append(part)

    new_glyf, new_offsets = bytearray(), []
    for g in range(glyph_count):
        new_offsets.append(len(new_glyf))
        if g in keep:
            new_glyf += outline(g)
            new_glyf += b"\0" * (-len(new_glyf) % 4)
    new_offsets.append(len(new_glyf))
    tables[b"glyf"] = bytes(new_glyf)
    tables[b"loca"] = (struct.pack(f">{len(new_offsets)}I", *new_offsets) if long_loca
                       else struct.pack(f">{len(new_offsets)}H", *[v // 2 for v in new_offsets]))
    return write_font(data[:4], {tag: tables[tag] for tag in KEPT_TABLES})


def checksum(block):
    block += b"\0" * (-len(block) % 4)
    return sum(struct.unpack(f">{len(block) // 4}I", block)) & 0xFFFFFFFF


def write_font(version, tables):
    count = len(tables)
    power = 1 << (count.bit_length() - 1)
    header = version + struct.pack(">HHHH", count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    directory, body = bytearray(), bytearray()
    offset = 12 + 16 * count
    for tag in sorted(tables):
        table = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(table), offset + len(body), len(table))
        body += table + b"\0" * (-len(table) % 4)
    return header + bytes(directory) + bytes(body)


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: subset_font.py IN.ttf OUT.ttf")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = subset(data)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
