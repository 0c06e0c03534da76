#!/usr/bin/env python3
# Writes the synthetic seed inputs of the fuzz targets into fuzz/seeds/<target>/, built
# from the stored layouts the readers take (nothing here comes from the DOS game). Run it
# by hand after a layout changes; the seeds are kept in the repository.
import json
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)


def script_blob():
    """Two missions over one blob: code, state records, mission records, mission table."""
    blob = bytearray()
    relocs = set()

    def word(v): blob.extend(u32(v))
    def ptr(target): relocs.add(len(blob)); word(0x40000000 | target)
    def null(): relocs.add(len(blob)); word(0)

    code0 = len(blob)                          # state 0: store, go to state 1, end
    blob += bytes([7, 2]) + u32(5) + bytes([4]) + u32(1) + bytes([9]) + u32(1) + bytes([0])
    cond = len(blob)                           # condition: 0D const const, body: news text, start mission 1, end
    blob += bytes([0x0D, 2]) + u32(1) + bytes([2]) + u32(2)
    blob += bytes([10]) + b"ab\0" + (bytes([2]) + u32(0)) * 4 + bytes([0])
    blob += bytes([1]) + u32(1) + bytes([2]) + u32(3) + bytes([37, 2]) + u32(0) + bytes([2]) + u32(1) + bytes([0])
    code1 = len(blob)                          # state 1: menu statements, go to state 0, end
    blob += bytes([4]) + (bytes([2]) + u32(0)) * 6 + bytes([5, 6, 9]) + u32(0) + bytes([0])
    states = []
    for entry, conds in ((code0, [cond]), (code1, [])):
        states.append(len(blob))
        ptr(entry)
        word(len(conds))
        for c in conds:
            ptr(c)
    records = []
    for params in (0, 1):
        records.append(len(blob))
        null()
        word(0); word(params); word(1); word(2)
        relocs.add(len(blob)); word(0x80000000)
        word(0)
        for s in states:
            ptr(s)
    table = len(blob)
    for r in records:
        ptr(r)
    return bytes(blob), table, sorted(relocs)


def image(blob, table, missions, statics, relocs):
    out = b"ORSC" + u32(table) + u32(missions) + u32(statics) + u32(len(relocs))
    out += b"".join(u32(r) for r in relocs) + u32(len(blob)) + blob
    return out


blob, table, relocs = script_blob()
write("script_image", "two_missions", image(blob, table, 2, 2, relocs))
# The walk target takes a blob whose mission table starts it: the table's one entry at 0,
# the mission record at 4 (no parameters, exit state -1, state 0 at 36), the state record
# at 36 (entry at 44, no conditions), then code.
walk = u32(0x40000000 | 4)
walk += u32(0) + u32(0) + u32(0) + u32(0xFFFFFFFF) + u32(0) + u32(0) + u32(0) + u32(0x40000000 | 36)
walk += u32(0x40000000 | 44) + u32(0)
walk += bytes([7, 2]) + u32(1) + bytes([0, 9]) + u32(0) + bytes([0x0D, 0x0D, 2]) + u32(1) + bytes([0])
write("script_walk", "one_mission", bytes(walk))

write("script_queries", "two", u16(2) + u32(7) + b"Cargo\0" + u32(9) + b"Passenger\0")
write("message_tables", "three",
      bytes([0]) + u16(2) + b"Hello\rworld\0\xff07x\0" + bytes([12]) + u16(1) + b"\x01A\xe9\xfe12z\0"
      + bytes([63]) + u16(1) + b"\0")
write("journal", "three", u16(3) + b"Head\nMiddle\nRest\nmore\0One line\0\0")
write("journal", "packed", bytes([0x08, 0x30, 0xA1, 0xC4, 0xF0, 0, 0, 0]))
stories = u16(3)
stories += bytes([0]) + u16(5) + u16(1) + u16(2) + b"".join(u32(v) for v in (1, -1, 2, -1, 3, 4, 5, 6, 7, 8))
stories += bytes([1]) + u16(2) + u16(0) + u32(12) + u32(4)
stories += bytes([0]) + u16(0) + u16(0) + u16(0)
write("journal_stories", "three", stories)


def delta(v):
    out = bytearray()
    while True:
        out.append(v & 0x7F)
        v >>= 7
        if v == 0:
            break
    out[-1] |= 0x80
    return bytes(out)


def song(tracks):
    head = b"HMIMIDIP" + bytes(40) + bytes([len(tracks) + 1]) + bytes(11) + u32(0x12345678)
    head += bytes([0xFF, 0x2F, 0x00])
    for n, t in enumerate(tracks, 1):
        head += u32(n) + u32(12 + len(t)) + u32(0) + t
    return head


t1 = delta(0) + bytes([0x90, 60, 100]) + delta(200) + bytes([0xC0, 5]) + delta(300) + bytes([0xFF, 0x01, 0x02]) + b"hi"
t1 += delta(1) + bytes([0x80, 60, 0]) + delta(0) + bytes([0xFF, 0x2F, 0x00])
t2 = delta(5000) + bytes([0xE0, 0, 0x40]) + delta(0) + bytes([0xFF, 0x2F, 0x00])
write("hmp", "two_tracks", song([t1, t2]))
write("hmp", "header_only", (b"HMIMIDIP" + bytes(40) + bytes([1, 0, 0, 0xFF, 0x2F]) + bytes(11)))

pads = b"".join(struct.pack("<iii", 100 * k, -50 * k, 25 * k) for k in range(18))
half = 0x40000000
orientation = b"".join(struct.pack("<i", v) for v in (half, 0, 0, 0, half, 0, 0, 0, half))
write("pads", "half_scale", pads + orientation + b"V" + bytes([3]))

port = {"mode": 255, "current": 1, "timeout": 28800, "bays": 3, "pads": [0, 0, 0, 1, 0, 0, 0, 0],
        "door": 4000, "response": -2, "heat": 0}
write("starport_json", "two_ports", json.dumps([[2, port], [5, [0, 0, 0, -1, [0] * 8, 65535, None, 7]]]))
