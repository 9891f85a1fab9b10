#!/usr/bin/env python3
"""Turns one playlist of an iTunes library file into the Windows paths of its
tracks the way a user would with Python's standard library: load the whole
plist, look the playlist up by name, map each item to its track's Location.

Prints one path a line as Windows-1252 bytes with backslashes, an empty line
for an item whose track has no location: the same bytes as
`melodrop_bench resolve --print`.

    plist_resolve.py LIBRARY PLAYLIST [--out FILE]
    plist_resolve.py LIBRARY --list [--out FILE]

The playlist name is the plain text (the file's &#38; read as &). With --list it
prints the playlist names instead, UTF-8, in file order.
"""
import plistlib
import sys
import urllib.parse

PREFIX = "file://localhost/"


def resolve(library, name):
    tracks = library.get("Tracks", {})
    playlist = next(p for p in library["Playlists"] if p.get("Name") == name)
    paths = []
    for item in playlist.get("Playlist Items", []):
        location = tracks.get(str(item["Track ID"]), {}).get("Location", "")
        path = urllib.parse.unquote(location[len(PREFIX):]) if location else ""
        paths.append(path.replace("/", "\\").encode("cp1252"))
    return paths


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--out"):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        library = plistlib.load(f)
    if argv[2] == "--list":
        lines = [p.get("Name", "").encode("utf-8") for p in library["Playlists"]]
    else:
        lines = resolve(library, argv[2])
    data = b"".join(line + b"\n" for line in lines)
    if len(argv) == 5:
        with open(argv[4], "wb") as f:
            f.write(data)
    else:
        sys.stdout.buffer.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
