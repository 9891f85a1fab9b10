#!/usr/bin/env python3
"""Builds a demo world for MelodropPC inside one folder.

    make_demo_world.py <folder>

The folder then holds
  config/melodrop/   the Windows directory (run the program with
                     XDG_CONFIG_HOME=<folder>/config): melodrop.ini naming the
                     library, and drives/c: and drives/e: linking to pc/ and player/
                     (every other letter from D: to Z: an entry that leads nowhere)
  pc/                drive C: with Musik/<Artist>/<Album>/*.mp3 and the iTunes
                     library Musik/iTunes/iTunes Music Library.xml
  player/            drive E:, the MP3 player: an empty player index, its
                     melodrop.ini and the empty folder Musik/

The MP3 files are short stretches of silence that players and `file` accept.
The library is laid out line by line the way iTunes for Windows writes it,
because MelodropPC reads it as text at fixed positions.

Running it again on a folder it built rebuilds that folder from scratch. A
folder that it did not build is never touched, unless it is empty.
"""

import os
import shutil
import struct
import sys
from datetime import datetime, timedelta, timezone

MARKER = ".melodrop-demo-world"
LIBRARY_WINDOWS_PATH = "C:\\Musik\\iTunes\\iTunes Music Library.xml"
CRLF = "\r\n"

# (artist, album, year, genre, [(track number, title, seconds)])
ALBUMS = [
    ("Die Blechbläser", "Großstadtmusik", 2009, "Blasmusik", [
        (1, "Intro", 1.2),
        (2, "Straßenbahn", 1.8),
        (3, "Käse & Brot", 1.5),
    ]),
    ("Jörg Müller", "Öffentliche Übungen", 2011, "Pop", [
        (1, "Intro", 1.0),
        (2, "Café am Fluss", 1.6),
        (3, "Süße Träume", 2.0),
    ]),
    ("Renée Fröhlich", "Nachtstücke", 2014, "Klassik", [
        (1, "Mondschein", 1.9),
        (2, "Ruhe vor dem Sturm", 1.4),
        (3, "Frühnebel", 1.7),
    ]),
    ("Quartett Übersee", "Wellen", 2017, "Rock", [
        (1, "Brandung", 1.3),
        (2, "Möwen im Wind", 1.1),
        (3, "Ebbe & Flut", 1.6),
    ]),
]

# Playlists by name (as text, before XML escaping) and their titles by
# (artist, title). "Rock & Pop" holds two titles that are both stored as
# "01 Intro.mp3"; the player's own playlist "Lieblingslieder" has none such,
# so a first sync ends plainly.
PLAYLISTS = [
    ("Lieblingslieder", [
        ("Die Blechbläser", "Intro"),
        ("Die Blechbläser", "Straßenbahn"),
        ("Die Blechbläser", "Käse & Brot"),
        ("Jörg Müller", "Café am Fluss"),
        ("Jörg Müller", "Süße Träume"),
        ("Quartett Übersee", "Möwen im Wind"),
        ("Quartett Übersee", "Ebbe & Flut"),
    ]),
    ("Rock & Pop", [
        ("Die Blechbläser", "Intro"),
        ("Jörg Müller", "Intro"),
        ("Die Blechbläser", "Straßenbahn"),
        ("Quartett Übersee", "Brandung"),
        ("Quartett Übersee", "Ebbe & Flut"),
    ]),
    ("Ruhige Stücke", [
        ("Renée Fröhlich", "Mondschein"),
        ("Renée Fröhlich", "Ruhe vor dem Sturm"),
        ("Renée Fröhlich", "Frühnebel"),
        ("Jörg Müller", "Süße Träume"),
    ]),
]

# ---------------------------------------------------------------- MP3 files

SAMPLES_PER_FRAME = 1152
SAMPLE_RATE = 44100
BIT_RATE = 128000


def silent_mp3_frames(seconds):
    """MPEG-1 Layer III frames at 128 kbit/s, 44.1 kHz, joint stereo.

    Side information and main data are all zero: every granule has no bits,
    which decoders play as silence. The padding bit is set on those frames
    that keep the stream at exactly 128 kbit/s (417 or 418 bytes a frame).
    """
    count = max(1, round(seconds * SAMPLE_RATE / SAMPLES_PER_FRAME))
    frames = bytearray()
    remainder = 0
    for _ in range(count):
        remainder += 144 * BIT_RATE % SAMPLE_RATE
        padding = remainder >= SAMPLE_RATE
        if padding:
            remainder -= SAMPLE_RATE
        size = 144 * BIT_RATE // SAMPLE_RATE + (1 if padding else 0)
        header = bytes([0xFF, 0xFB, 0x92 if padding else 0x90, 0x64])
        frames += header + bytes(size - len(header))
    return bytes(frames), count


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3_text_frame(frame_id, text):
    try:
        body = b"\x00" + text.encode("latin-1")
    except UnicodeEncodeError:
        body = b"\x01" + text.encode("utf-16")
    return frame_id.encode("ascii") + struct.pack(">I", len(body)) + b"\x00\x00" + body


def id3v23_tag(title, artist, album, track, year):
    frames = b"".join([
        id3_text_frame("TIT2", title),
        id3_text_frame("TPE1", artist),
        id3_text_frame("TALB", album),
        id3_text_frame("TRCK", str(track)),
        id3_text_frame("TYER", str(year)),
    ])
    return b"ID3\x03\x00\x00" + syncsafe(len(frames)) + frames


# ---------------------------------------------------------------- library text

# Characters iTunes leaves as they are in a location; everything else outside
# ASCII letters and digits is written as percent escapes of its UTF-8 bytes.
LOCATION_PLAIN = set("-_.~!$'()*+,;=:@/")


def location_escape(path):
    out = []
    for ch in path:
        if ch.isascii() and (ch.isalnum() or ch in LOCATION_PLAIN):
            out.append(ch)
        elif ch == "&":
            # iTunes keeps the ampersand and escapes it as XML, not as URL.
            out.append("&#38;")
        else:
            out.append("".join("%%%02X" % b for b in ch.encode("utf-8")))
    return "".join(out)


def xml_escape(text):
    return text.replace("&", "&#38;").replace("<", "&#60;").replace(">", "&#62;")


def persistent_id(*parts):
    # A stable 64-bit id in upper-case hex, as iTunes prints them.
    h = 0xCBF29CE484222325
    for byte in "\x1f".join(str(p) for p in parts).encode("utf-8"):
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016X" % h


def iso(dt):
    return dt.strftime("%Y-%m-%dT%H:%M:%SZ")


def build_library(tracks, playlists, library_id):
    """The library as text, one element per line, tab-indented."""
    now = datetime.now(timezone.utc).replace(microsecond=0)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "\t<key>Major Version</key><integer>1</integer>",
        "\t<key>Minor Version</key><integer>1</integer>",
        "\t<key>Date</key><date>%s</date>" % iso(now),
        "\t<key>Application Version</key><string>12.9.4.104</string>",
        "\t<key>Features</key><integer>5</integer>",
        "\t<key>Show Content Ratings</key><true/>",
        "\t<key>Music Folder</key><string>file://localhost/C:/Musik/</string>",
        "\t<key>Library Persistent ID</key><string>%s</string>" % library_id,
        "\t<key>Tracks</key>",
        "\t<dict>",
    ]
    for t in tracks:
        lines += [
            "\t\t<key>%d</key>" % t["id"],
            "\t\t<dict>",
            "\t\t\t<key>Track ID</key><integer>%d</integer>" % t["id"],
            "\t\t\t<key>Name</key><string>%s</string>" % xml_escape(t["title"]),
            "\t\t\t<key>Artist</key><string>%s</string>" % xml_escape(t["artist"]),
            "\t\t\t<key>Album Artist</key><string>%s</string>" % xml_escape(t["artist"]),
            "\t\t\t<key>Album</key><string>%s</string>" % xml_escape(t["album"]),
            "\t\t\t<key>Genre</key><string>%s</string>" % xml_escape(t["genre"]),
            "\t\t\t<key>Kind</key><string>MPEG-Audiodatei</string>",
            "\t\t\t<key>Size</key><integer>%d</integer>" % t["size"],
            "\t\t\t<key>Total Time</key><integer>%d</integer>" % t["millis"],
            "\t\t\t<key>Disc Number</key><integer>1</integer>",
            "\t\t\t<key>Disc Count</key><integer>1</integer>",
            "\t\t\t<key>Track Number</key><integer>%d</integer>" % t["number"],
            "\t\t\t<key>Track Count</key><integer>3</integer>",
            "\t\t\t<key>Year</key><integer>%d</integer>" % t["year"],
            "\t\t\t<key>Date Modified</key><date>%s</date>" % iso(t["modified"]),
            "\t\t\t<key>Date Added</key><date>%s</date>" % iso(t["added"]),
            "\t\t\t<key>Bit Rate</key><integer>128</integer>",
            "\t\t\t<key>Sample Rate</key><integer>44100</integer>",
            "\t\t\t<key>Persistent ID</key><string>%s</string>" % persistent_id("track", t["id"]),
            "\t\t\t<key>Track Type</key><string>File</string>",
            "\t\t\t<key>Location</key><string>file://localhost/%s</string>" % location_escape(t["url_path"]),
            "\t\t\t<key>File Folder Count</key><integer>4</integer>",
            "\t\t\t<key>Library Folder Count</key><integer>1</integer>",
            "\t\t</dict>",
        ]
    lines += [
        "\t</dict>",
        "\t<key>Playlists</key>",
        "\t<array>",
    ]
    for p in playlists:
        lines += [
            "\t\t<dict>",
            "\t\t\t<key>Name</key><string>%s</string>" % xml_escape(p["name"]),
            "\t\t\t<key>Description</key><string></string>",
        ]
        if p["master"]:
            lines.append("\t\t\t<key>Master</key><true/>")
        lines += [
            "\t\t\t<key>Playlist ID</key><integer>%d</integer>" % p["id"],
            "\t\t\t<key>Playlist Persistent ID</key><string>%s</string>" % persistent_id("playlist", p["id"]),
        ]
        if p["master"]:
            lines.append("\t\t\t<key>Visible</key><false/>")
        lines += [
            "\t\t\t<key>All Items</key><true/>",
            "\t\t\t<key>Playlist Items</key>",
            "\t\t\t<array>",
        ]
        for track_id in p["items"]:
            lines += [
                "\t\t\t\t<dict>",
                "\t\t\t\t\t<key>Track ID</key><integer>%d</integer>" % track_id,
                "\t\t\t\t</dict>",
            ]
        lines += [
            "\t\t\t</array>",
            "\t\t</dict>",
        ]
    lines += [
        "\t</array>",
        "</dict>",
        "</plist>",
    ]
    # iTunes for Windows ends its lines with CR LF.
    return (CRLF.join(lines) + CRLF).encode("utf-8")


# ---------------------------------------------------------------- the world

def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def prepare_folder(folder):
    """Makes `folder` an empty folder of our own, or exits without touching it."""
    if os.path.islink(folder):
        sys.exit("make_demo_world: %s is a symbolic link; give a real folder" % folder)
    if os.path.exists(folder):
        if not os.path.isdir(folder):
            sys.exit("make_demo_world: %s exists and is not a folder" % folder)
        if os.path.isfile(os.path.join(folder, MARKER)):
            # rmtree removes links inside without following them, so the
            # drive links never take anything outside the folder with them.
            shutil.rmtree(folder)
        elif os.listdir(folder):
            sys.exit("make_demo_world: %s is not empty and was not made by this script; "
                     "nothing changed" % folder)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, MARKER), "w", encoding="ascii") as f:
        f.write("Demo world of MelodropPC, made by scripts/make_demo_world.py.\n"
                "Running the script again deletes and rebuilds this folder.\n")


def build_world(folder):
    folder = os.path.abspath(folder)
    prepare_folder(folder)

    pc = os.path.join(folder, "pc")
    player = os.path.join(folder, "player")
    windows_dir = os.path.join(folder, "config", "melodrop")
    drives = os.path.join(windows_dir, "drives")
    os.makedirs(drives)
    os.makedirs(pc)
    os.makedirs(os.path.join(player, "Musik"))
    # Relative links keep the world usable when its folder is moved.
    os.symlink(os.path.join("..", "..", "..", "pc"), os.path.join(drives, "c:"))
    os.symlink(os.path.join("..", "..", "..", "player"), os.path.join(drives, "e:"))
    # Every other letter an entry that leads nowhere: entries win over the
    # letters MelodropPC gives mounted volumes and over Z:, the file system's
    # root, so the demo sees no real stick and never finds or syncs a real player.
    for letter in "dfghijklmnopqrstuvwxyz":
        os.symlink("kein-Laufwerk", os.path.join(drives, letter + ":"))

    with open(os.path.join(windows_dir, "melodrop.ini"), "wb") as f:
        f.write(("[iTunes]\r\nPath=%s\r\n" % LIBRARY_WINDOWS_PATH).encode("cp1252"))

    # The player: an empty index marks it for the start-up scan.
    write_bytes(os.path.join(player, ".index.dat"), b"")
    write_bytes(os.path.join(player, "melodrop.ini"),
                "[Melodrop]\r\nPlayliste=Lieblingslieder\r\nPATHTO=Musik\\\r\n".encode("cp1252"))

    tracks = []
    by_key = {}
    track_id = 1204
    added = datetime(2019, 3, 2, 18, 40, 11, tzinfo=timezone.utc)
    for artist, album, year, genre, titles in ALBUMS:
        # Gaps between albums, as deleted tracks leave them in a real library.
        track_id += 6
        for number, title, seconds in titles:
            file_name = "%02d %s.mp3" % (number, title)
            frames, frame_count = silent_mp3_frames(seconds)
            data = id3v23_tag(title, artist, album, number, year) + frames
            write_bytes(os.path.join(pc, "Musik", artist, album, file_name), data)
            modified = added - timedelta(days=40, minutes=track_id)
            track = {
                "id": track_id, "title": title, "artist": artist, "album": album,
                "genre": genre, "year": year, "number": number, "size": len(data),
                "millis": frame_count * SAMPLES_PER_FRAME * 1000 // SAMPLE_RATE,
                "modified": modified, "added": added + timedelta(seconds=track_id),
                "url_path": "C:/Musik/%s/%s/%s" % (artist, album, file_name),
            }
            tracks.append(track)
            by_key[(artist, title)] = track_id
            track_id += 2

    playlists = [{"name": "Mediathek", "master": True, "id": 2861,
                  "items": [t["id"] for t in tracks]}]
    playlist_id = 3127
    for name, members in PLAYLISTS:
        playlists.append({"name": name, "master": False, "id": playlist_id,
                          "items": [by_key[m] for m in members]})
        playlist_id += 14

    library = build_library(tracks, playlists, persistent_id("library", folder))
    write_bytes(os.path.join(pc, "Musik", "iTunes", "iTunes Music Library.xml"), library)
    return folder


def main(argv):
    if len(argv) != 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = build_world(argv[1])
    print("Demo-Welt angelegt: %s" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
