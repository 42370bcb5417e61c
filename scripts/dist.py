#!/usr/bin/env python3
"""Writes the release zip from built executables and the sources.

The zip's bytes depend only on its contents: entries in name order, one
time stamp for all (SOURCE_DATE_EPOCH, else the commit's time), modes 0644
or 0755, no owner, no extra fields. Standard library only.
"""
import argparse
import glob
import hashlib
import io
import os
import subprocess
import sys
import time
import zipfile

NAME = "setup"
# Where a tool goes in the release, per system; the optional ones join when
# the build makes them.
TOOLS = [("setup-check", True), ("setup-pack", False)]


def read_version(source):
    with open(os.path.join(source, "VERSION"), encoding="ascii") as f:
        return f.readline().strip()


def git(source, *args):
    try:
        return subprocess.run(["git", "-C", source, *args], check=True, capture_output=True,
                              text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def commit_of(source):
    commit = git(source, "rev-parse", "HEAD")
    if commit and git(source, "status", "--porcelain", "--untracked-files=no"):
        commit += " with changes not committed"
    return commit or "unknown"


def epoch_of(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    stamp = git(source, "log", "-1", "--format=%ct")
    return int(stamp) if stamp else 0


def release_text(version, commit, files):
    top = f"{NAME}-{version}"
    listing = "\n".join(f"- `{path}`" for path in files)
    pack = ("\n`tools/` also holds `setup-pack` for both systems, which packs a medium\n"
            "folder into one setup program, with `setup-starter.exe` beside it: the\n"
            "program it puts in front of the medium. `docs/one-file-setup.md` says\n"
            "how to use it.\n" if any("setup-pack" in path for path in files) else "")
    return f"""# {NAME} {version}

Built from commit {commit}.

## What is in it

{listing}
- `SHA256SUMS`: the SHA-256 sum of every other file

`setup.exe` is the program that goes on an installation medium: a 32-bit
Windows program that runs on every Windows from 95 to 11. `setup-check`
checks a medium folder before it is shipped (`tools/linux-x86_64/` for Linux
build servers, `tools/windows/` as a Windows console program). The
documentation in `docs/` is plain Markdown; start with
`README.md` (a quick start for a Java 17 or 21 product) and
`docs/building-a-medium.md`, and `docs/changes.md` says what changed from
one version to the next. `example/` holds the sample medium's `setup.ini`
and the source of its small Java installer, and `example/java17/setup.ini`
for a Java 17 product with a runtime made by jlink. `LICENSE` is the zlib
License the programs are under; `THIRD-PARTY.md` lists what they link in.
{pack}
## Checking the sums

In the folder `{top}`:

    sha256sum -c SHA256SUMS

On Windows, compare the sum PowerShell prints with the line of the file:

    Get-FileHash -Algorithm SHA256 setup.exe

## Building it again

The executables are reproducible: the same commit built with the same
compilers (the same Debian release) gives the same bytes, wherever and
whenever it is built. With the sources of the commit above
(`scripts/deps.sh` installs the compilers, as root):

    make dist

writes `dist/{top}.zip`, which has the same bytes as this release, or build
`setup.exe` alone and compare its sum with the one in `SHA256SUMS`:

    cmake --preset win32-release
    cmake --build --preset win32-release --target setup
    sha256sum build/win32-release/bin/setup.exe
"""


def gather(source, win32_bin, linux_bin):
    """(path in the release, file on disk, executable) for every input."""
    items = []

    def add(path, disk, executable, required=True):
        if os.path.isfile(disk):
            items.append((path, disk, executable))
        elif required:
            sys.exit(f"dist: missing {disk}")

    add("setup.exe", os.path.join(win32_bin, "setup.exe"), True)
    for tool, required in TOOLS:
        add(f"tools/windows/{tool}.exe", os.path.join(win32_bin, tool + ".exe"), True, required)
        add(f"tools/linux-x86_64/{tool}", os.path.join(linux_bin, tool), True, required)
    # setup-pack puts the i686 starter from its own folder in front of a
    # medium: the same file beside it on both systems.
    if any(path.startswith("tools/") and "setup-pack" in path for path, _, _ in items):
        starter = os.path.join(win32_bin, "setup-starter.exe")
        add("tools/windows/setup-starter.exe", starter, True)
        add("tools/linux-x86_64/setup-starter.exe", starter, True)
    docs = sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    if not docs:
        sys.exit("dist: no documentation in docs/")
    for doc in docs:
        add("docs/" + os.path.basename(doc), doc, False)
    # What the release stands on alone: its licence, the licences of what it
    # links in, and a README with a quick start.
    add("LICENSE", os.path.join(source, "LICENSE"), False)
    add("THIRD-PARTY.md", os.path.join(source, "THIRD-PARTY.md"), False)
    add("README.md", os.path.join(source, "release", "README.md"), False)
    add("example/setup.ini", os.path.join(source, "examples", "medium", "setup.ini"), False)
    add("example/java17/setup.ini", os.path.join(source, "examples", "java17", "setup.ini"), False)
    add("example/installer/SampleInstaller.java",
        os.path.join(source, "examples", "medium", "installer", "SampleInstaller.java"), False)
    return items


def write_zip(out, version, epoch, members):
    """members: {path in the release: (bytes, executable)}."""
    top = f"{NAME}-{version}/"
    # The zip format cannot hold times before 1980; they are read as UTC.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for path in sorted(members):
            data, executable = members[path]
            info = zipfile.ZipInfo(top + path, date_time=stamp)
            info.create_system = 3
            info.external_attr = (0o100755 if executable else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    # A half-written zip never stands under the release's name.
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(buf.getvalue())
    os.replace(tmp, out)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--source", required=True, help="the source tree (VERSION, docs/, examples/)")
    p.add_argument("--win32-bin", required=True, help="bin/ of the win32-release build")
    p.add_argument("--linux-bin", required=True, help="bin/ of the linux-release build")
    p.add_argument("--out", required=True, help="folder the zip is written to")
    p.add_argument("--epoch", type=int, help="time stamp of the entries (default: "
                   "SOURCE_DATE_EPOCH, else the commit's time)")
    p.add_argument("--commit", help="commit named in RELEASE.md (default: from git)")
    a = p.parse_args()

    version = read_version(a.source)
    epoch = a.epoch if a.epoch is not None else epoch_of(a.source)
    commit = a.commit or commit_of(a.source)
    members = {}
    for path, disk, executable in gather(a.source, a.win32_bin, a.linux_bin):
        with open(disk, "rb") as f:
            members[path] = (f.read(), executable)
    listed = sorted(members) + ["RELEASE.md"]
    members["RELEASE.md"] = (release_text(version, commit, listed[:-1]).encode(), False)
    sums = "".join(f"{hashlib.sha256(members[path][0]).hexdigest()}  {path}\n"
                   for path in sorted(members))
    members["SHA256SUMS"] = (sums.encode(), False)
    out = os.path.join(a.out, f"{NAME}-{version}.zip")
    write_zip(out, version, epoch, members)
    print(f"dist: {out}, {len(members)} files, {os.path.getsize(out)} bytes")
    print(f"dist: sha256 {hashlib.sha256(open(out, 'rb').read()).hexdigest()}")


if __name__ == "__main__":
    main()
