// Paths the system hands over in wide form, as this ANSI program can name
// them. On the NT family a folder name can hold characters that the ANSI code
// page lacks; the ANSI calls then give '?' or a look-alike in their place and
// the path names nothing. Such a path is used in its short (8.3) form, which
// is ASCII; a path that fits stays byte for byte as the ANSI calls give it.
#pragma once

#include <functional>
#include <string>

// Wide text. Character traits of its own keep the standard library's
// prebuilt wide string (35 KB in the shipped program) out: only the members
// used are compiled in.
struct WideCharTraits : std::char_traits<wchar_t> {};
using WideText = std::basic_string<wchar_t, WideCharTraits>;

// A code page's converter: the system's on Windows.
class ICodePage {
public:
    virtual ~ICodePage() = default;
    // The text in the code page; usedDefault tells whether the default
    // character stands in for one the code page lacks. False when the
    // converter refuses the text.
    virtual bool Encode(const WideText& text, std::string& bytes, bool& usedDefault) const = 0;
    // Code-page text back in wide form. False when the converter refuses it.
    virtual bool Decode(const std::string& bytes, WideText& text) const = 0;
};

// The text's bytes in the code page, when the text survives the trip: no
// default character stands in, and the bytes read back give the text
// unchanged (a best-fit look-alike, such as "l" for U+0142, does not).
bool SurvivesCodePage(const ICodePage& codePage, const WideText& text, std::string& bytes);

// What the choice of a path's form needs from the system.
class IAnsiPathHost {
public:
    virtual ~IAnsiPathHost() = default;
    virtual const ICodePage& CodePage() const = 0;
    // The short (8.3) form of an existing path; empty when there is none.
    virtual WideText ShortForm(const WideText& path) = 0;
};

enum class AnsiPathForm {
    Long,   // the path itself survives the code page
    Short,  // it does not; its short form does
    None,   // neither: the program cannot name it
};

// The form of a path that the program goes on with, and its bytes in the
// code page (empty for None); chosen, when given, gets that form in wide
// text. The short form is asked for only when the path itself does not
// survive.
AnsiPathForm ChooseAnsiPath(IAnsiPathHost& host, const WideText& path, std::string& bytes,
                            WideText* chosen = nullptr);

// ---- The setup's own folder

// What settling the current directory needs beyond the choice of form.
class IFolderHost : public IAnsiPathHost {
public:
    // Makes the folder the current directory; false when the system refuses.
    virtual bool EnterFolder(const WideText& folder) = 0;
    // Shows a message box with an OK button and waits for it.
    virtual void ShowMessage(const WideText& caption, const WideText& text) = 0;
};

// The box shown when the setup cannot name the folder it runs from.
extern const wchar_t kCannotRunFromFolderCaption[];
WideText CannotRunFromFolderText(const WideText& folder);

// Makes the current directory (given in wide form) one the program can name:
// a folder that does not survive the code page is replaced by its short
// form. False, after telling the user, when that cannot be done.
bool SettleCurrentDirectory(IFolderHost& host, const WideText& current);

// The box shown when a folder of the system (the application-data folder,
// the Web Start folder) cannot be named: what was not done, and what to do.
extern const wchar_t kCannotUseFolderCaption[];
WideText CannotUseFolderText(const WideText& folder);

// ---- Windows only: the helper every caller goes through

// True on the NT family, where the wide forms are read; Windows 95, 98 and
// ME keep to the ANSI calls.
bool ReadsWideForms();

// The helper: the form of a wide path the program goes on with, against the
// system's ANSI code page and short names.
AnsiPathForm AnsiPathOf(const WideText& path, std::string& bytes);

// The same check alone, for text that need not be a path.
bool SurvivesAnsiCodePage(const WideText& text, std::string& bytes);

// ANSI text (a value or variable name) in wide form.
WideText WideFromAnsi(const std::string& text);

// On the NT family, a current directory that the ANSI code page cannot name
// is replaced by its short form. False, after telling the user, when it has
// none (or the system refuses it); beforeMessage runs first, so that the box
// follows the run's mode and reaches its log.
bool SettleCurrentDirectory(const std::function<void()>& beforeMessage = nullptr);

// Shows a box with an OK button in wide form, so that a folder it names
// reads as it is.
void ShowWideMessage(const WideText& caption, const WideText& text);
