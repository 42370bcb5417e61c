// A one-file setup read as a medium: the archive after the starter, listed
// and read as the medium folder it was packed from. setup-check takes such a
// program in place of a folder.
#pragma once

#include "check/MediumFiles.h"

#include <memory>
#include <string>

// The medium inside a one-file program's bytes; null when they hold no
// usable archive (the reason in problem).
std::unique_ptr<IMediumFiles> OpenPackedMedium(std::string bytes, std::string& problem);

// A medium folder, or else a one-file program, of this system's file system.
std::unique_ptr<IMediumFiles> OpenMediumOrPackage(const std::string& path);
