// The language of the run's texts (config/Messages.h) and the calls that
// show them. Until SetRunLanguage, or when the medium asks for nothing, the
// setup shows its English texts through the ANSI calls, byte for byte as it
// always did; a localized run shows them through the wide calls on the NT
// family, and on Windows 95 to Me in the code page when it can (else the
// English text, never question marks).
#pragma once

#include "config/Messages.h"

#include <windows.h>

#include <string>

void SetRunLanguage(const CMediumMessages& messages, const std::string& language, bool localized);
bool RunLocalized();

// A message of the run as UTF-8; the values it names are in the ANSI code
// page, as the setup keeps its texts.
std::string RunTextUtf8(const Message& message, bool argsAreUtf8 = false);

// The code-page form of a UTF-8 text; false when the code page lacks one of
// its characters (or the text is not UTF-8).
bool AnsiFromUtf8(const std::string& utf8, std::string& ansi);
std::string Utf8FromAnsi(const std::string& ansi);

// In a localized run, the window's (or the dialog item's) text becomes the
// message; otherwise the text of the template stays.
void SetRunText(HWND window, const Message& message);
// A text already in the run's language (UTF-8), with its English form for
// Windows 95 to Me when the code page cannot show it.
void SetRunTextUtf8(HWND window, const std::string& utf8, const std::string& english);
void SetRunItemText(HWND dialog, int item, const Message& message);

// The user's interface language as a tag ("" when unknown):
// GetUserDefaultUILanguage where Windows has it (2000 and later), else
// GetUserDefaultLangID.
std::string UserInterfaceLanguage();
