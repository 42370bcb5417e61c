// A one-file setup read as a medium: the archive after the starter, listed
// and read as the medium folder it was packed from. setup-check takes such a
// program in place of a folder.
#pragma once

#include "check/MediumFiles.h"

#include <memory>
#include <string>

// The medium inside a one-file program's bytes; null when they hold no
// usable archive (the reason in problem; damaged, when given, tells a
// one-file program the starter would refuse from bytes that are none).
// Every entry is unpacked once to check its CRC-32, and the seal is checked.
std::unique_ptr<IMediumFiles> OpenPackedMedium(std::string bytes, std::string& problem,
                                               bool* damaged = nullptr);

// A medium folder, or else a one-file program, of this system's file system.
// A damaged one-file program is returned too: its Packed() tells the damage.
std::unique_ptr<IMediumFiles> OpenMediumOrPackage(const std::string& path);
