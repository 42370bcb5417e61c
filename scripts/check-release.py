#!/usr/bin/env python3
"""Checks the release against the sources.

  check-release.py versions SOURCE EXE...   the version resources of these
                                            Windows executables read VERSION
  check-release.py zip SOURCE [ZIP]         the release zip (default
                                            dist/setup-<VERSION>.zip): layout,
                                            sums, versions, same bytes again

Exit code 0 good, 1 a fault found, 77 no zip to check (make dist writes it).
Standard library only.
"""
import calendar
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

faults = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text)


def read_version(source):
    with open(os.path.join(source, "VERSION"), encoding="ascii") as f:
        return f.readline().strip()


def numbers(version):
    parts = [int(p) for p in version.split(".")]
    return (parts + [0, 0, 0])[:4]


def check_pe(name, data, version, machine=None):
    """The PE header carries no link time; both version resources read VERSION."""
    if data[:2] != b"MZ":
        return fault(f"{name}: not a Windows executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return fault(f"{name}: not a PE file")
    found_machine, _, stamp = struct.unpack_from("<HHI", data, pe + 4)
    if machine is not None and found_machine != machine:
        fault(f"{name}: machine {found_machine:#x}, expected {machine:#x}")
    if stamp != 0:
        fault(f"{name}: link time stamp {stamp} in the header")
    # The fixed part follows the resource's key (a program that writes
    # version resources, as setup-pack does, holds the signature elsewhere).
    key = re.search(re.escape("VS_VERSION_INFO\0".encode("utf-16-le")) + b"(?:\0\0)?" +
                    re.escape(struct.pack("<I", 0xFEEF04BD)), data)
    if not key:
        return fault(f"{name}: no version resource")
    at = key.end() - 4
    fms, fls, pms, pls = struct.unpack_from("<IIII", data, at + 8)
    want = numbers(version)
    for what, ms, ls in (("file", fms, fls), ("product", pms, pls)):
        got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
        if got != want:
            fault(f"{name}: fixed {what} version {got}, VERSION says {want}")
    # The copyright names the licence, so that whoever reads the file's
    # properties knows the terms.
    if not re.search(re.escape("LegalCopyright".encode("utf-16-le")) + b"\0\0(?:\0\0)?" +
                     b"(?:[^\0]\0)*?" + re.escape("zlib License".encode("utf-16-le")), data):
        fault(f"{name}: the LegalCopyright text does not name the zlib License")
    for key in ("FileVersion", "ProductVersion"):
        pattern = (re.escape(key.encode("utf-16-le")) + b"\0\0(?:\0\0)?" +
                   re.escape(version.encode("utf-16-le")) + b"\0\0")
        if not re.search(pattern, data):
            fault(f"{name}: {key} text is not {version}")


def check_versions(source, exes):
    version = read_version(source)
    for exe in exes:
        before = len(faults)
        with open(exe, "rb") as f:
            check_pe(os.path.basename(exe), f.read(), version)
        if len(faults) == before:
            print(f"{os.path.basename(exe)}: no link time, version resources read {version}")


def read_sums(text):
    sums = {}
    for line in text.splitlines():
        m = re.fullmatch(r"([0-9a-f]{64})  (\S.*)", line)
        if not m:
            fault(f"SHA256SUMS: line not in sha256sum's form: {line!r}")
        elif m.group(2) in sums:
            fault(f"SHA256SUMS: {m.group(2)} listed twice")
        else:
            sums[m.group(2)] = m.group(1)
    return sums


def check_zip(source, path):
    version = read_version(source)
    top = f"setup-{version}/"
    if os.path.basename(path) != f"setup-{version}.zip":
        fault(f"{path}: the name does not carry the version {version}")
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        files = {}
        for info in infos:
            if not info.filename.startswith(top) or ".." in info.filename.split("/"):
                fault(f"{info.filename}: outside the folder {top}")
                continue
            files[info.filename[len(top):]] = z.read(info)
        names = [i.filename for i in infos]
        if names != sorted(names):
            fault("the entries are not in name order")
        if len({i.date_time for i in infos}) != 1:
            fault("the entries carry different time stamps")
        for info in infos:
            mode = info.external_attr >> 16
            if mode not in (0o100644, 0o100755):
                fault(f"{info.filename}: mode {mode:o}")
        epoch = calendar.timegm(infos[0].date_time + (0, 0, 0)) if infos else None

    # Layout: the executables, every page of docs/ as it is in the sources,
    # the example, and the two files about the release.
    required = ["setup.exe", "tools/windows/setup-check.exe", "tools/linux-x86_64/setup-check",
                "example/setup.ini", "example/java17/setup.ini", "RELEASE.md", "SHA256SUMS",
                "LICENSE", "THIRD-PARTY.md", "README.md"]
    # The files that make the release stand alone, as they are in the sources.
    for name, rel in (("LICENSE", "LICENSE"), ("THIRD-PARTY.md", "THIRD-PARTY.md"),
                      ("README.md", os.path.join("release", "README.md")),
                      ("example/java17/setup.ini", os.path.join("examples", "java17", "setup.ini"))):
        with open(os.path.join(source, rel), "rb") as f:
            if name in files and files[name] != f.read():
                fault(f"{name}: differs from the sources ({rel})")
    readme = files.get("README.md", b"").decode("utf-8", "replace")
    for needed in ("jlink", "setup.ini", "setup-check", "setup-pack", "osslsigncode", "LICENSE"):
        if needed not in readme:
            fault(f"README.md: the quick start does not mention {needed}")
    # Every page README.md points to is in the release.
    for link in re.findall(r"\]\((docs/[^)#]+)", readme):
        if link not in files:
            fault(f"README.md: links to {link}, which is not in the release")
    docs = sorted(n for n in os.listdir(os.path.join(source, "docs")) if n.endswith(".md"))
    required += ["docs/" + d for d in docs]
    for name in required:
        if name not in files:
            fault(f"{name}: missing from the zip")
    for d in docs:
        with open(os.path.join(source, "docs", d), "rb") as f:
            if "docs/" + d in files and files["docs/" + d] != f.read():
                fault(f"docs/{d}: differs from the sources")
    for name in files:
        if name.startswith("docs/") and name[5:] not in docs:
            fault(f"{name}: not a page of the sources")

    # Every file's sum, and nothing listed that is not there.
    sums = read_sums(files.get("SHA256SUMS", b"").decode("ascii", "replace"))
    for name, data in files.items():
        if name == "SHA256SUMS":
            continue
        if name not in sums:
            fault(f"{name}: no sum in SHA256SUMS")
        elif hashlib.sha256(data).hexdigest() != sums[name]:
            fault(f"{name}: its sum does not match SHA256SUMS")
    for name in sums:
        if name not in files:
            fault(f"SHA256SUMS lists {name}, which is not in the zip")

    # The version, wherever a user reads it.
    for name in sorted(files):
        if name == "setup.exe" or (name.startswith("tools/windows/") and name.endswith(".exe")):
            i686 = name in ("setup.exe", "tools/windows/setup-starter.exe")
            check_pe(name, files[name], version, 0x14C if i686 else None)
    # setup-pack finds the starter in its own folder: the same i686 file
    # beside each of them.
    for folder in ("tools/windows/", "tools/linux-x86_64/"):
        if any(n.startswith(folder + "setup-pack") for n in files):
            starter = files.get(folder + "setup-starter.exe")
            if starter is None:
                fault(f"{folder}setup-starter.exe: missing beside setup-pack")
            elif starter != files.get("tools/windows/setup-starter.exe"):
                fault(f"{folder}setup-starter.exe: differs from tools/windows/setup-starter.exe")
    release = files.get("RELEASE.md", b"").decode("utf-8", "replace")
    if not release.startswith(f"# setup {version}\n"):
        fault(f"RELEASE.md: the title does not name version {version}")
    m = re.search(r"^Built from commit (.+)\.$", release, re.M)
    commit = m.group(1) if m else None

    work = tempfile.mkdtemp(prefix="release-check.")
    try:
        unpacked = os.path.join(work, "unpacked")
        with zipfile.ZipFile(path) as z:
            z.extractall(unpacked)
            # As unzip does: the modes the entries carry.
            for info in z.infolist():
                os.chmod(os.path.join(unpacked, info.filename), (info.external_attr >> 16) & 0o777)
        # Every Linux tool names the version: "<tool> <version>".
        tools = os.path.join(unpacked, top, "tools", "linux-x86_64")
        if os.path.isdir(tools) and os.uname().machine == "x86_64" and sys.platform == "linux":
            for tool in sorted(t for t in os.listdir(tools) if not t.endswith(".exe")):
                run = subprocess.run([os.path.join(tools, tool), "--version"],
                                     capture_output=True, text=True)
                if run.returncode != 0 or run.stdout.splitlines()[:1] != [f"{tool} {version}"]:
                    fault(f"tools/linux-x86_64/{tool} --version printed {run.stdout!r} "
                          f"(exit {run.returncode})")

        # The same inputs give the same bytes: pack the unpacked files again
        # from other folders, with other file times, and compare.
        if commit is not None and epoch is not None and not faults:
            win32 = os.path.join(work, "in", "win32")
            lin = os.path.join(work, "in", "linux")
            os.makedirs(win32)
            os.makedirs(lin)
            shutil.copy(os.path.join(unpacked, top, "setup.exe"), win32)
            for tool in os.listdir(os.path.join(unpacked, top, "tools", "windows")):
                shutil.copy(os.path.join(unpacked, top, "tools", "windows", tool), win32)
            for tool in os.listdir(os.path.join(unpacked, top, "tools", "linux-x86_64")):
                shutil.copy(os.path.join(unpacked, top, "tools", "linux-x86_64", tool), lin)
            for folder in (win32, lin):
                for f in os.listdir(folder):
                    os.utime(os.path.join(folder, f), (1234567890, 1234567890))
            again = os.path.join(work, "again")
            here = os.path.dirname(os.path.abspath(__file__))
            subprocess.run([sys.executable, os.path.join(here, "dist.py"), "--source", source,
                            "--win32-bin", win32, "--linux-bin", lin, "--out", again,
                            "--epoch", str(epoch), "--commit", commit],
                           check=True, stdout=subprocess.DEVNULL)
            with open(path, "rb") as a, open(os.path.join(again, os.path.basename(path)), "rb") as b:
                if a.read() != b.read():
                    fault("packing the same files again gives other bytes")
    finally:
        shutil.rmtree(work)
    print(f"{path}: {len(files)} files checked")


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "versions":
        check_versions(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "zip":
        source = sys.argv[2]
        path = sys.argv[3] if len(sys.argv) == 4 else os.path.join(
            source, "dist", f"setup-{read_version(source)}.zip")
        if not os.path.isfile(path):
            print(f"no release zip {path}: make dist writes it")
            return 77
        check_zip(source, path)
    else:
        print(__doc__)
        return 2
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
