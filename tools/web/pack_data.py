#!/usr/bin/env python3
"""Copies the game's data folder for the browser download with the scene files' indentation taken out.

A JSON string never spans a line, so taking the white space off the start and end of each line leaves
every value as it was; the loader reads the copy exactly as it reads the original. Other files are
copied unchanged. Usage: pack_data.py SOURCE_DIR DEST_DIR
"""
import os
import shutil
import sys


def pack(source, dest):
    for root, _dirs, files in os.walk(source):
        out_dir = os.path.join(dest, os.path.relpath(root, source))
        os.makedirs(out_dir, exist_ok=True)
        for name in files:
            src = os.path.join(root, name)
            dst = os.path.join(out_dir, name)
            if name.endswith(".json"):
                with open(src, "rb") as f:
                    lines = [line.strip() for line in f.read().split(b"\n")]
                packed = b"\n".join(line for line in lines if line)
                # Written only when it changes, so the link is not redone for nothing.
                if not os.path.exists(dst) or open(dst, "rb").read() != packed:
                    with open(dst, "wb") as f:
                        f.write(packed)
            else:
                shutil.copyfile(src, dst)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pack_data.py SOURCE_DIR DEST_DIR")
    pack(sys.argv[1], sys.argv[2])
