#!/usr/bin/env python3
"""Makes (or removes) a chain of nested folders for the deep-tree benchmarks.

generate_chain.py [--levels N] [--name NAME] [--remove] FOLDER

FOLDER gets one folder NAME, with one NAME inside it, and so on, N levels
deep (default 100,000), with a small file at the bottom; a stamp file records
the depth and name, and a current chain is reused. Every call is relative to
an open folder, so no path grows with the depth and no path length limit
applies. --remove takes the chain away again (and the stamp), level by level
from the bottom; a folder without the stamp is refused.
"""

import argparse
import os
import sys

STAMP = ".tarnwick-bench-chain"
VERSION = 1


def stamp_text(levels, name):
    return f"version={VERSION} levels={levels} name={name}\n"


def make_chain(folder, levels, name):
    os.makedirs(folder, exist_ok=True)
    stamp = os.path.join(folder, STAMP)
    if os.path.exists(stamp):
        with open(stamp) as f:
            if f.read() == stamp_text(levels, name):
                print(f"chain: {folder} is current ({levels} levels)", file=sys.stderr)
                return
        remove_chain(folder, name)
    elif os.listdir(folder):
        sys.exit(f"generate_chain: {folder} is not empty and holds no chain of ours; refusing")
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for _ in range(levels):
            os.mkdir(name, 0o755, dir_fd=fd)
            below = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
            os.close(fd)
            fd = below
        bottom = os.open("bottom.txt", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=fd)
        os.write(bottom, b"the bottom of the chain\n")
        os.close(bottom)
    finally:
        os.close(fd)
    with open(stamp, "w") as f:
        f.write(stamp_text(levels, name))
    print(f"chain: made {levels} levels in {folder}", file=sys.stderr)


def remove_chain(folder, name):
    if not os.path.exists(os.path.join(folder, STAMP)):
        sys.exit(f"generate_chain: {folder} holds no chain of ours; refusing to remove anything")
    # Down to the bottom, emptying each level but for the next, then back up
    # through "..", one level at a time.
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    depth = 0
    while True:
        try:
            below = os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
        except FileNotFoundError:
            break
        os.close(fd)
        fd = below
        depth += 1
        for entry in os.listdir(fd):
            if entry != name:
                os.unlink(entry, dir_fd=fd)
    for _ in range(depth):
        up = os.open("..", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = up
        os.rmdir(name, dir_fd=fd)
    os.close(fd)
    os.unlink(os.path.join(folder, STAMP))
    print(f"chain: removed {depth} levels from {folder}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--levels", type=int, default=100000)
    parser.add_argument("--name", default="d")
    parser.add_argument("--remove", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args()
    if args.levels < 1 or "/" in args.name or args.name in ("", ".", ".."):
        sys.exit("generate_chain: bad --levels or --name")
    if args.remove:
        remove_chain(args.folder, args.name)
    else:
        make_chain(args.folder, args.levels, args.name)


if __name__ == "__main__":
    main()
