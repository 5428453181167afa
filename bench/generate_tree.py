#!/usr/bin/env python3
"""Builds a reproducible Downloads-like folder tree for the scan benchmarks.

The same seed gives the same tree, byte for byte in names, sizes, contents and
modification times: loose downloads with typical names, unpacked archives nested
up to depth 8 (with .git folders and node_modules), photo dumps, a music library,
empty folders, hidden files, symbolic links (to files, to folders, dangling, one
to an ancestor), names that are not valid UTF-8 and a few large sparse files.

Usage: generate_tree.py [--items N] [--seed S] [--force] [FOLDER]
FOLDER defaults to /tmp/tarnwick-bench-tree. A folder that already holds a tree of
the same version, seed and size is kept unless --force is given; a folder that
exists but was not made by this script is never removed.
"""

import argparse
import os
import random
import shutil
import sys
import time

VERSION = 1
STAMP = b".tarnwick-bench-tree"
# Fixed clock, so modification times do not depend on the day of the run.
EPOCH = 1764547200  # 2025-12-01 00:00:00 UTC
DAY = 86400
MAX_DEPTH = 8


class Tree:
    def __init__(self, root, seed, target):
        self.root = root
        self.rng = random.Random(seed)
        self.target = target
        self.items = 0
        self.blob = self.rng.randbytes(1 << 20)
        self.folders = []
        self.counts = {"files": 0, "folders": 0, "links": 0, "empty": 0, "hidden": 0, "nonutf8": 0, "sparse": 0}

    # --- primitives -------------------------------------------------------

    def when(self, max_days=900):
        return EPOCH - self.rng.randrange(max_days * DAY)

    def file(self, folder, name, size, mtime=None):
        path = os.path.join(folder, name)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            left = size
            while left > 0:
                start = self.rng.randrange(len(self.blob) // 2)
                chunk = min(left, len(self.blob) - start)
                os.write(fd, self.blob[start:start + chunk])
                left -= chunk
        finally:
            os.close(fd)
        t = mtime if mtime is not None else self.when()
        os.utime(path, (t + self.rng.randrange(30 * DAY), t))
        self.items += 1
        self.counts["files"] += 1
        if name.startswith(b"."):
            self.counts["hidden"] += 1
        return path

    def folder(self, parent, name):
        path = os.path.join(parent, name)
        os.mkdir(path, 0o755)
        self.folders.append(path)
        self.items += 1
        self.counts["folders"] += 1
        if name.startswith(b"."):
            self.counts["hidden"] += 1
        return path

    def link(self, folder, name, target):
        path = os.path.join(folder, name)
        os.symlink(target, path)
        t = self.when()
        os.utime(path, (t, t), follow_symlinks=False)
        self.items += 1
        self.counts["links"] += 1

    def empty_folder(self, parent, name):
        path = self.folder(parent, name)
        self.counts["empty"] += 1
        return path

    def sparse(self, folder, name, size):
        """A large file that is mostly a hole: real data at both ends."""
        path = os.path.join(folder, name)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
        try:
            os.write(fd, self.blob)
            os.lseek(fd, size - 65536, os.SEEK_SET)
            os.write(fd, self.blob[:65536])
        finally:
            os.close(fd)
        t = self.when(400)
        os.utime(path, (t, t))
        self.items += 1
        self.counts["files"] += 1
        self.counts["sparse"] += 1

    def size(self, low, high):
        """Log-uniform size between low and high bytes (low may be 0)."""
        if low == 0 and self.rng.random() < 0.03:
            return 0
        lo = max(low, 1)
        return int(lo * (high / lo) ** self.rng.random())

    # --- names ------------------------------------------------------------

    def stamp_name(self, t):
        return time.strftime("%Y%m%d_%H%M%S", time.gmtime(t))

    def download_name(self):
        r = self.rng
        t = self.when()
        day = time.strftime("%Y-%m-%d", time.gmtime(t))
        clock = time.strftime("%H.%M.%S", time.gmtime(t))
        n = r.randrange(10000)
        kinds = [
            (18, lambda: (f"IMG_{self.stamp_name(t)}.jpg", 40_000, 4_000_000)),
            (6, lambda: (f"PXL_{self.stamp_name(t)}{n % 1000:03d}.jpg", 40_000, 4_000_000)),
            (4, lambda: (f"photo_{n}.JPG", 20_000, 2_000_000)),
            (10, lambda: (f"Screenshot {day} at {clock}.png", 30_000, 1_500_000)),
            (5, lambda: (f"Screenshot from {day} {clock.replace('.', '-')}.png", 30_000, 1_500_000)),
            (3, lambda: (f"image ({n % 40}).png", 2_000, 500_000)),
            (2, lambda: (f"icon-{n}.svg", 500, 40_000)),
            (2, lambda: (f"banner_{n}.webp", 5_000, 300_000)),
            (1, lambda: (f"animation-{n}.gif", 10_000, 3_000_000)),
            (1, lambda: (f"IMG_{n:04d}.HEIC", 200_000, 3_000_000)),
            (12, lambda: (r.choice(["invoice", "Invoice", "receipt", "statement", "ticket", "boarding-pass",
                                    "contract", "Lecture", "paper", "manual", "datasheet"])
                          + r.choice(["_", "-", " "]) + f"{n}" + r.choice(["", " (1)", " (2)", "-signed"]) + ".pdf",
                          8_000, 3_000_000)),
            (6, lambda: (r.choice(["Report", "CV", "Lebenslauf", "résumé", "Angebot", "meeting notes", "draft"])
                         + f" {n}" + r.choice([".docx", ".xlsx", ".pptx", ".odt", ".ods", ".doc", ".rtf"]),
                         5_000, 800_000)),
            (3, lambda: (f"data-{day}.csv", 100, 400_000)),
            (2, lambda: (f"notes {n}.txt", 0, 20_000)),
            (1, lambda: (f"page-{n}.html", 2_000, 200_000)),
            (1, lambda: (f"config-{n}.json", 50, 20_000)),
            (2, lambda: (f"book-{n}.epub", 100_000, 2_000_000)),
            (5, lambda: (r.choice(["project", "source", "assets", "export", "photos", "backup", "archive"])
                         + f"-{n}" + r.choice([".zip", ".zip", ".tar.gz", ".tgz", ".tar.xz", ".7z", ".rar",
                                               ".tar.bz2", ".gz", ".zst"]), 10_000, 5_000_000)),
            (2, lambda: (f"node-v{n % 22}.{n % 13}.0-linux-x64.tar.xz", 200_000, 3_000_000)),
            (2, lambda: (f"app_{n % 9}.{n % 31}-1_amd64.deb", 50_000, 3_000_000)),
            (1, lambda: (f"Tool-{n % 7}.{n % 10}.AppImage", 500_000, 4_000_000)),
            (1, lambda: (f"Installer-{n}.dmg", 500_000, 4_000_000)),
            (1, lambda: (f"Setup {n}.exe", 200_000, 3_000_000)),
            (1, lambda: (f"package-{n}.rpm", 50_000, 2_000_000)),
            (1, lambda: (f"debian-12.{n % 9}.0-amd64-netinst.iso.part", 100_000, 2_000_000)),
            (1, lambda: (f"Unconfirmed {n}.crdownload", 10_000, 1_000_000)),
            (4, lambda: (f"VID_{self.stamp_name(t)}.mp4", 200_000, 4_000_000)),
            (1, lambda: (f"clip-{n}.mov", 200_000, 4_000_000)),
            (1, lambda: (f"recording {day}.webm", 100_000, 2_000_000)),
            (1, lambda: (f"movie.{n}.mkv", 300_000, 4_000_000)),
            (4, lambda: (f"track{n % 20:02d} - {r.choice(['Intro', 'Theme', 'Outro', 'Live'])}.mp3",
                         100_000, 3_000_000)),
            (1, lambda: (f"podcast-ep{n % 300}.m4a", 200_000, 3_000_000)),
            (1, lambda: (f"sample-{n}.flac", 200_000, 3_000_000)),
            (1, lambda: (f"voice-{n}.ogg", 5_000, 300_000)),
            (1, lambda: (f"font-{n}.ttf", 20_000, 400_000)),
            (2, lambda: (r.choice(["README", "LICENSE", "download", "file", "Makefile", "index", "unknown"])
                         + f"{n % 50}", 0, 50_000)),
            (1, lambda: (f"報告書{n}.pdf", 10_000, 500_000)),
            (1, lambda: (f"Übersicht {n}.xlsx", 5_000, 300_000)),
        ]
        name, low, high = self.weighted(kinds)()
        return name.encode(), self.size(low, high // 8)

    def weighted(self, table):
        total = sum(w for w, _ in table)
        pick = self.rng.randrange(total)
        for w, value in table:
            if pick < w:
                return value
            pick -= w
        return table[-1][1]

    SOURCE_EXTS = [".c", ".h", ".cpp", ".hpp", ".py", ".js", ".ts", ".json", ".md", ".txt", ".rs", ".go",
                   ".java", ".xml", ".yml", ".html", ".css", ".svg", ".png", ".po", ".sh", ".in", ".map", ""]
    WORDS = ["util", "core", "main", "index", "test", "config", "parser", "lexer", "render", "widget", "model",
             "view", "store", "api", "client", "server", "types", "helpers", "string", "buffer", "io", "net",
             "file", "path", "event", "loop", "task", "queue", "cache", "image", "font", "layout", "style"]
    DIRS = ["src", "lib", "include", "docs", "tests", "examples", "tools", "scripts", "assets", "vendor",
            "internal", "pkg", "cmd", "modules", "components", "utils", "fixtures", "data", "build", "dist"]

    def source_name(self, used):
        r = self.rng
        while True:
            name = r.choice(self.WORDS)
            if r.random() < 0.5:
                name += "_" + r.choice(self.WORDS)
            if r.random() < 0.2:
                name += str(r.randrange(100))
            name += r.choice(self.SOURCE_EXTS)
            if name not in used:
                used.add(name)
                return name.encode()

    # --- shapes -----------------------------------------------------------

    def source_tree(self, path, depth, budget):
        """Fills path with budget items in a nested layout no deeper than MAX_DEPTH."""
        r = self.rng
        used = set(self.DIRS)
        if budget <= 0:
            return
        if depth < MAX_DEPTH and r.random() < 0.04:
            self.empty_folder(path, r.choice([b"tmp", b"logs", b"out", b".empty"]))
            budget -= 1
        if r.random() < 0.08:
            self.file(path, b".gitignore", self.size(10, 400))
            budget -= 1
        if depth >= MAX_DEPTH or budget <= 12:
            for _ in range(max(budget, 0)):
                self.file(path, self.source_name(used), self.size(0, 24_000))
            return
        files = min(budget, r.randrange(2, 26))
        for _ in range(files):
            self.file(path, self.source_name(used), self.size(0, 24_000))
        left = budget - files
        subs = min(left, r.randrange(1, 5))
        if subs <= 0:
            return
        cuts = sorted(r.randrange(left + 1) for _ in range(subs - 1))
        shares = [b - a for a, b in zip([0] + cuts, cuts + [left])]
        names = r.sample(self.DIRS, subs)
        for name, share in zip(names, shares):
            if share <= 0:
                continue
            sub = self.folder(path, name.encode())
            self.source_tree(sub, depth + 1, share - 1)

    def git_folder(self, path, budget):
        git = self.folder(path, b".git")
        for name in (b"HEAD", b"config", b"description", b"index", b"packed-refs"):
            self.file(git, name, self.size(20, 4000))
        hooks = self.folder(git, b"hooks")
        for name in (b"pre-commit.sample", b"pre-push.sample", b"commit-msg.sample"):
            self.file(hooks, name, self.size(400, 4000))
        refs = self.folder(git, b"refs")
        self.empty_folder(refs, b"tags")
        heads = self.folder(refs, b"heads")
        self.file(heads, b"main", 41)
        objects = self.folder(git, b"objects")
        fans = self.rng.sample(range(256), 256)
        left = budget - 16
        while left > 0 and fans:
            fan = self.folder(objects, f"{fans.pop():02x}".encode())
            n = min(left - 1, self.rng.randrange(1, 30))
            for i in range(n):
                self.file(fan, f"{self.rng.getrandbits(152):038x}".encode(), self.size(30, 8000))
            left -= n + 1

    def node_modules(self, path, budget):
        nm = self.folder(path, b"node_modules")
        binf = self.folder(nm, b".bin")
        left = budget - 2
        index = 0
        while left > 4:
            name = f"{self.rng.choice(self.WORDS)}-{self.rng.choice(self.WORDS)}{index}".encode()
            index += 1
            pkg = self.folder(nm, name)
            self.file(pkg, b"package.json", self.size(300, 3000))
            share = min(left - 2, self.rng.randrange(3, 60))
            self.source_tree(pkg, 3, share)
            if index % 5 == 0:
                self.link(binf, name, b"../" + name + b"/package.json")
                left -= 1
            left -= share + 2

    def unpacked_archive(self, budget, index):
        r = self.rng
        base = r.choice(["linux", "qt", "boost", "llvm", "ffmpeg", "gimp", "inkscape", "blender", "godot",
                         "react-app", "website", "dataset", "thesis", "game-assets", "firmware", "dotfiles"])
        name = f"{base}-{r.randrange(1, 20)}.{r.randrange(0, 30)}.{index}"
        top = self.folder(self.root, name.encode())
        budget -= 1
        if r.random() < 0.35 and budget > 200:
            share = budget // 5
            self.git_folder(top, share)
            budget -= share
        if r.random() < 0.25 and budget > 300:
            share = budget // 3
            self.node_modules(top, share)
            budget -= share
        # One chain that reaches the full depth, so the deepest level always exists.
        chain = top
        for level in range(2, MAX_DEPTH):
            chain = self.folder(chain, f"level{level}".encode())
            budget -= 1
        self.file(chain, b"deepest.txt", self.size(10, 2000))
        budget -= 1
        if index == 0:
            # Deep inside, a link back up to an ancestor: a walker that follows it loops.
            self.link(chain, b"up-to-archive", b"../../../../../..")
            self.link(chain, b"up-to-downloads", b"../../../../../../..")
            budget -= 2
        self.source_tree(top, 1, budget)
        return top

    def photo_dump(self, name, count):
        folder = self.folder(self.root, name)
        t = self.when(700)
        for i in range(count):
            t += self.rng.randrange(5, 4000)
            self.file(folder, f"DSC_{i:05d}.JPG".encode(), self.size(20_000, 400_000), mtime=t)
            if self.rng.random() < 0.05:
                self.file(folder, f"DSC_{i:05d}.xmp".encode(), self.size(2_000, 8_000), mtime=t)
        self.file(folder, b".DS_Store", 6148)

    def music(self, budget):
        music = self.folder(self.root, b"Music")
        left = budget - 1
        a = 0
        while left > 0:
            artist = self.folder(music, f"Artist {a:03d}".encode())
            a += 1
            left -= 1
            for album in range(self.rng.randrange(1, 4)):
                if left <= 0:
                    break
                alb = self.folder(artist, f"Album {album + 1} ({2000 + self.rng.randrange(25)})".encode())
                left -= 1
                tracks = min(max(left, 0), self.rng.randrange(6, 16))
                for t in range(tracks):
                    self.file(alb, f"{t + 1:02d} Track {t + 1}.mp3".encode(), self.size(40_000, 400_000))
                left -= tracks
                if left > 0:
                    self.file(alb, b"cover.jpg", self.size(20_000, 200_000))
                    left -= 1

    def loose_downloads(self, count):
        made = set()
        for _ in range(count):
            name, size = self.download_name()
            if name in made:
                stem, dot, ext = name.partition(b".")
                name = stem + f" ({len(made)})".encode() + dot + ext
            if name in made:
                continue
            made.add(name)
            self.file(self.root, name, size)
        return made

    def odd_corners(self, loose):
        root = self.root
        r = self.rng
        # Hidden files and folders.
        for name in (b".DS_Store", b".directory", b".~lock.Report 17.docx#", b".hidden-notes.txt", b".profile"):
            self.file(root, name, self.size(10, 6000))
        cache = self.folder(root, b".cache")
        for i in range(40):
            self.file(cache, f"{r.getrandbits(64):016x}.tmp".encode(), self.size(0, 30_000))
        # Empty folders, and folders that only look empty.
        for name in (b"New Folder", b"New Folder 2", b"untitled folder", b"Extracted", b"tmp"):
            self.empty_folder(root, name)
        nested = self.folder(root, b"Only an empty folder inside")
        self.empty_folder(nested, b"empty")
        ds = self.folder(root, b"Only DS_Store inside")
        self.file(ds, b".DS_Store", 6148)
        hollow = self.folder(root, b"Empty tree")
        for i in range(200):
            sub = self.folder(hollow, f"{i:03d}".encode())
            for j in range(2):
                self.empty_folder(sub, f"empty-{j}".encode())
        # Names that are not valid UTF-8 (Latin-1 and stray bytes), and one with a newline.
        odd = [b"caf\xe9.pdf", b"Bewerbung_M\xfcller.docx", b"\xff\xfe-weird.txt", b"\xc3\x28-broken.zip",
               b"na\xefve \xa9 2019.mp3", b"\x80\x81\x82.bin", b"line\nbreak.txt", b"trailing space .txt"]
        for name in odd:
            self.file(root, name, self.size(100, 100_000))
            try:
                name.decode("utf-8")
            except UnicodeDecodeError:
                self.counts["nonutf8"] += 1
        latin = self.folder(root, b"D\xf6kumente \xbd")
        self.counts["nonutf8"] += 1
        for i in range(12):
            self.file(latin, f"Rechnung {i}".encode() + b" \xe4\xf6\xfc.pdf", self.size(5_000, 200_000))
            self.counts["nonutf8"] += 1
        # Symbolic links: to files, to folders, dangling, to itself.
        loose = sorted(loose)
        for i in range(150):
            target = r.choice(loose)
            self.link(root, f"link-{i:03d}-".encode() + target.replace(b"/", b"_"), target)
        archives = sorted(e.name for e in os.scandir(root) if e.is_dir(follow_symlinks=False))
        for i in range(30):
            self.link(root, f"shortcut to folder {i:02d}".encode(), r.choice(archives))
        self.link(root, b"broken-link.zip", b"does-not-exist.zip")
        self.link(root, b"self-loop", b"self-loop")
        self.link(root, b"here", b".")
        # Large files that are mostly holes.
        big = self.folder(root, b"Large downloads")
        for name, size in ((b"ubuntu-24.04-desktop-amd64.iso", 4_700_000_000),
                           (b"backup-2023.img", 2_000_000_000),
                           (b"raw footage 4K.mov", 1_000_000_000),
                           (b"dataset.tar", 300_000_000),
                           (b"vm-disk.qcow2", 64_000_000),
                           (b"Installer XL.dmg", 25_000_000)):
            self.sparse(big, name, size)

    def build(self):
        r = self.rng
        target = self.target
        loose = self.loose_downloads(max(target // 40, 10))
        for i, count in enumerate((1200, 800, 450, 300, 150)):
            self.photo_dump(f"DCIM {2021 + i}".encode(), max(count * target // 100_000, 3))
        self.music(max(target // 50, 20))
        self.odd_corners(loose)
        # Unpacked archives take what is left, in sizes from tiny to large.
        index = 0
        reserve = 1  # the stamp file
        while self.items + reserve < target:
            left = target - self.items - reserve
            want = int(30 * (6000 / 30) ** r.random())
            budget = min(left, want)
            if budget < 20:
                for _ in range(left):
                    self.file(self.root, f"leftover-{self.items}.bin".encode(), self.size(0, 4000))
                break
            self.unpacked_archive(budget, index)
            index += 1
        self.counts["archives"] = index

    def settle_folder_times(self):
        # Last, because every entry made in a folder moves its times.
        for path in reversed(self.folders):
            t = self.when()
            os.utime(path, (t, t))
        os.utime(self.root, (EPOCH, EPOCH))


def describe(seed, items):
    return f"version={VERSION} seed={seed} items={items}\n".encode()


def read_stamp(folder):
    try:
        with open(os.path.join(folder, STAMP), "rb") as f:
            return f.readline()
    except OSError:
        return None


def main():
    parser = argparse.ArgumentParser(description="Generate the benchmark tree.")
    parser.add_argument("folder", nargs="?", default="/tmp/tarnwick-bench-tree")
    parser.add_argument("--items", type=int, default=100_000, help="items below the root (default 100000)")
    parser.add_argument("--seed", type=int, default=20261213)
    parser.add_argument("--force", action="store_true", help="rebuild even when the tree is current")
    args = parser.parse_args()
    folder = os.fsencode(os.path.abspath(args.folder))
    wanted = describe(args.seed, args.items)

    if os.path.lexists(folder):
        stamp = read_stamp(folder)
        if stamp is None:
            sys.exit(f"{os.fsdecode(folder)} exists and was not made by this script; not touching it")
        if stamp == wanted and not args.force:
            print(f"tree is current: {os.fsdecode(folder)} ({wanted.decode().strip()})")
            return
        shutil.rmtree(folder)

    partial = folder + b".partial"
    if os.path.lexists(partial):
        shutil.rmtree(partial)
    os.mkdir(partial)
    started = time.monotonic()
    tree = Tree(partial, args.seed, args.items)
    tree.build()
    with open(os.path.join(partial, STAMP), "wb") as f:
        f.write(wanted)
    tree.items += 1
    os.utime(os.path.join(partial, STAMP), (EPOCH, EPOCH))
    tree.counts["empty"] = sum(1 for path in tree.folders if not os.listdir(path))
    tree.settle_folder_times()
    os.rename(partial, folder)
    took = time.monotonic() - started
    counts = " ".join(f"{k}={v}" for k, v in tree.counts.items())
    print(f"generated {os.fsdecode(folder)}: items={tree.items} {counts} in {took:.1f} s")


if __name__ == "__main__":
    main()
