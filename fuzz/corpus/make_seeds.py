#!/usr/bin/env python3
"""Writes the small hand-made seeds of the fuzz corpora (edge cases of each format).

The shipped pictures and songs are added at run time by `make fuzz` from the build's data
folder; only what is made here is kept in the tree. Run from this folder."""
import os
import struct


def put(target, name, data):
    os.makedirs(target, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(target, name), "wb") as f:
        f.write(data)


def record(name, data, field=None):
    if field is None:
        field = ("%03d " % len(data)) if len(data) < 1000 else ("%04d" % len(data))
    return field.encode() + bytes([len(name)]) + name.encode("latin-1") + data


def archives():
    pic = b"\x1b[2J\x1b[1;33mHELLO\x1b[10;20H\x1b[0;44m box \x1b[s\x1b[5A\x1b[u\r\n"
    put("archive_show", "two_records", record("LOGO", pic) + record("P1", b"\x1b[2J#P1"))
    put("archive_show", "long_name", record("HACKER    ", pic))
    put("archive_show", "zero_length", record("LOGO", b"") + record("HIGH", pic))
    put("archive_show", "duplicate", record("P2", b"first") + record("P2", b"second"))
    put("archive_show", "digits_rule", record("P3", b"x" * 12, "012 ") + record("P4", b"y" * 57, "057\x00"))
    put("archive_show", "cut_off", record("DRUG", pic)[:20])
    put("archive_show", "nul_and_eof", record("SNORP", b"a\x00b\x1ac\x1a"))
    # Ansi.dat linked to /dev/zero: records of length 0 with empty names, as far as it goes.
    put("archive_show", "zeros", bytes(4096))
    # A record whose data runs across the end of the scanner's 64 KiB window.
    fillers = b"".join(record("F", b"f" * 9999) for _ in range(6))
    put("archive_show", "across_window", fillers + record("P1", b"\x1b[2J" + b"p" * 8996) + record("LOGO", b"LOGO"))


def ansi():
    put("ansi_stream", "colours", "\x00\x1b[0;1;5;31;47mX\x1b[m\x1b[7mY\x1b[8mZ\x1b[0m")
    put("ansi_stream", "moves", "\x00\x1b[25;80H*\x1b[99B\x1b[99C\x1b[99A\x1b[99D\x1b[H\x1b[f\x1b[s\x1b[u")
    put("ansi_stream", "erase", "\x27\x1b[2J\x1b[K\x1b[1K\x1b[0J")
    put("ansi_stream", "modes", "\x00\x1b[=7h\x1b[=7l\x1b[?7h\x1b[=3h")
    put("ansi_stream", "keys", "\x00\x1b[0;59;\"dir\";13p\x1b[6n\x1b[65;66p")
    put("ansi_stream", "kernel", "\x4f" + "\tA\tB\r\n\x08\x08\x07" + "w" * 200 + "\x1a" + "after")
    put("ansi_stream", "params", "\x00\x1b[" + ";".join(["1"] * 40) + "m\x1b[999999999H")


def settings():
    def rec(credit, song, music=1, limit=15, sips=15, key=171, credit_len=None, song_len=None):
        c = credit.encode("latin-1")
        s = song.encode("latin-1")
        return (bytes([len(c) if credit_len is None else credit_len]) + c.ljust(20, b"\0")
                + bytes([len(s) if song_len is None else song_len]) + s.ljust(255, b"\0")
                + bytes([music, limit, sips, key]))
    put("settings_record", "defaults", rec("KVT", "nosober.amd"))
    put("settings_record", "zero_divisors", rec("KVT", "nosober.amd", 1, 0, 0, 80) + b"\xff\xff\x10\x00creditName=Anna")
    put("settings_record", "overlong_lengths", rec("A" * 20, "s" * 255, 2, 255, 255, 27, 255, 255) + b"beerLimit=9")
    put("settings_record", "short", rec("KVT", "x")[:280])
    put("settings_record", "assign", rec("", "", 0, 1, 1, 0) + b"\x00\x01\x00\x02songFile=tuvlo.amd")
    # bravik.cfg linked to /dev/zero.
    put("settings_record", "zeros", bytes(4096))


def high_scores():
    def rec(entries, name_len=None):
        out = b""
        for n, _ in entries:
            b = n.encode("latin-1")
            out += bytes([len(b) if name_len is None else name_len]) + b.ljust(10, b"\0")[:10]
        return out + bytes(s for _, s in entries)
    new = [("None", 0)] * 10
    put("high_scores", "new_list", rec(new) + b"\x03Ann\x0c\x00\x00\x02Di\x07\x03Bob\x0c")
    put("high_scores", "full_list", rec([("P%d" % i, 100 - i) for i in range(10)]) + b"\x01X\xff")
    put("high_scores", "unsorted", rec([("U%d" % i, (i * 37) % 250) for i in range(10)]) + b"\x02AB\x05")
    put("high_scores", "long_names", rec(new, 200))
    put("high_scores", "short", rec(new)[:119])


def keys():
    put("key_decoder", "arrows", "\x03\x00\x1b[A\x03\x00\x1b[B\x03\x00\x1bOC\x03\x00\x1bOD")
    put("key_decoder", "lone_esc", "\x01\x00\x1b\x01\x50n")
    put("key_decoder", "modifiers", "\x06\x00\x1b[1;5A\x07\x00\x1b[1;3B~\x04\x00\x1b[3~\x05\x00\x1b[15~")
    put("key_decoder", "utf8", "\x02\x00\xc2\xbd\x03\x00\xe2\x82\xac\x01\x00\xc3\x01\x60\xa9")
    put("key_decoder", "ctrl_c", "\x03\x00ab\x03\x01\x00\r")
    put("key_decoder", "paste", "\x10\x00\x1b[200~LONGNAME\x10\x00TOOLONGNAMES\x1b[201~")
    put("key_decoder", "strings", "\x10\x00\x1b]0;title\x07\x1bP" + "x" * 20 + "\x1b\\")


def modules():
    def module(tracks, last_pattern=0, song_length=1, order=(0,), patterns=None):
        head = bytearray(0x3A4)
        for n in range(26):  # a plain two-operator sound in each instrument
            at = 0x47 + 0x22 * n
            head[at:at + 11] = bytes([1, 0x10, 0xF0, 0x77, 0, 1, 0, 0xF0, 0x77, 0, 0])
        body = bytearray([song_length, last_pattern]) + bytes(order).ljust(128, b"\0") + bytes(10)
        if patterns is None:
            patterns = [[0] * 9 for _ in range(last_pattern + 1)]
        for p in patterns:
            body += b"".join(struct.pack("<H", t) for t in p)
        body += struct.pack("<H", len(tracks))
        for number, items in tracks:
            body += struct.pack("<H", number) + bytes(items)
        return bytes(head + body)
    put("module_play", "empty_track", module([(0, [0xC0])]))
    put("module_play", "notes_and_effects", module([(0, [0x00, 0x10, 0x48, 0x05, 0x41, 0x29, 0x21, 0x72, 0x00,
                                                         0x03, 0x93, 0x00, 0x3F, 0x04, 0x4A, 0xBC])]))
    put("module_play", "jumps", module([(0, [0x00, 0x05, 0x00, 0x10, 0x06, 0x00, 0xBE]), (1, [0x81, 0x20, 0x07, 0xC0])],
                                       1, 2, (0, 1), [[0] * 9, [1] * 9]))
    put("module_play", "skip_past_end", module([(0, [0xBC, 0x00, 0x10, 0x88, 0x8A]), (0, [0xC0])]))
    put("module_play", "no_tracks", module([]))
    put("module_play", "cut_header", module([(0, [0xC0])])[:0x3B0])


def song_sources():
    rows = "\n".join("%02d | ... .. .... " % r + "| ... .. .... " * 8 for r in range(64))
    put("song_source", "one_pattern",
        'title "seed"\ninstrument 01 "Bass" 01 24 F3 35 00 01 00 F3 26 00 02\norder 0\npattern 0\n'
        + "00 | C-4 01 4030 | D#2 01 .... " + "| ... .. 9035 " * 7 + "\n" + rows[rows.index("\n") + 1:] + "\n")
    put("song_source", "empty", "")
    put("song_source", "comment_only", "# nothing but a comment\n")
    # A source that would have the build's message set the clipboard if it were printed raw.
    put("song_source", "escape_sequence", 'title "x\x1b]52;c;SGVsbG8=\x07"\n\x1b]52;c;SGVsbG8=\x07\norder 0\n')


def game_files():
    # Read back to front by the target: the present flags, the settings length (two bytes,
    # 281 = 01h 19h), the list length (one byte); then the files from the front.
    cfg = (bytes([3]) + b"KVT".ljust(20, b"\0") + bytes([11]) + b"nosober.amd".ljust(255, b"\0")
           + bytes([1, 15, 15, 171]))
    names = ["None"] * 10
    hs = b"".join(bytes([len(n)]) + n.encode().ljust(10, b"\0") for n in names) + bytes(10)
    archive = b"".join(record(n, b"\x1b[2J#" + n.encode()) for n in
                       ["LOGO", "P1", "P2", "P3", "P4", "HACKER", "MANIAC", "PIRATE", "ORGAN", "SNORP", "DRUG", "HIGH"])
    tail = bytes([120, 0x19, 0x01])
    put("game_files", "all_files", cfg + hs + archive + tail + bytes([7]))
    put("game_files", "no_settings", cfg + hs + archive + tail + bytes([6]))
    put("game_files", "no_list", cfg + hs + archive + tail + bytes([5]))
    song = cfg[:21] + bytes([8]) + b"Ansi.dat".ljust(255, b"\0") + cfg[277:278] + bytes([0, 0, 80])
    put("game_files", "odd_settings", song + hs + archive + tail + bytes([7]))
    # An archive of nothing but zeros (Ansi.dat linked to /dev/zero).
    put("game_files", "zero_archive", cfg + hs + bytes(4096) + tail + bytes([7]))


if __name__ == "__main__":
    archives()
    ansi()
    settings()
    high_scores()
    keys()
    modules()
    song_sources()
    game_files()
