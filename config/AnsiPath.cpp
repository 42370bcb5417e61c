/*
 * Decides whether text can pass through a code page unchanged and, for a path that cannot, whether
 * its short form can. SurvivesCodePage is the test; ChooseAnsiPath applies it to the path and then
 * to the short form; SettleCurrentDirectory acts on the answer by staying, moving into the short
 * form or showing a box. The system is reached through the host and code-page interfaces alone.
 */
#include "config/AnsiPath.h"

bool SurvivesCodePage(const ICodePage& codePage, const WideText& text, std::string& bytes)
{
    bool usedDefault = false;
    std::string encoded;
    if (!codePage.Encode(text, encoded, usedDefault) || usedDefault)
        return false;
    // The converter reports no default character for a best-fit mapping:
    // only reading the bytes back shows that the text changed.
    WideText decoded;
    if (!codePage.Decode(encoded, decoded) || decoded != text)
        return false;
    // The caller's bytes change only on success. A failed test leaves in them whatever they held,
    // which is why ChooseAnsiPath clears them itself.
    bytes.swap(encoded);
    return true;
}

AnsiPathForm ChooseAnsiPath(IAnsiPathHost& host, const WideText& path, std::string& bytes,
                            WideText* chosen)
{
    bytes.clear();
    if (SurvivesCodePage(host.CodePage(), path, bytes)) {
        if (chosen)
            *chosen = path;
        return AnsiPathForm::Long;
    }
    // The host is not asked about an empty path. An empty answer means there is no short form, and
    // it is ruled out before the test because a converter may accept empty text, which would then
    // pass for a usable Short result.
    const WideText shortForm = path.empty() ? WideText() : host.ShortForm(path);
    if (!shortForm.empty() && SurvivesCodePage(host.CodePage(), shortForm, bytes)) {
        if (chosen)
            *chosen = shortForm;
        return AnsiPathForm::Short;
    }
    bytes.clear();
    if (chosen)
        chosen->clear();
    return AnsiPathForm::None;
}

const wchar_t kCannotRunFromFolderCaption[] = L"Setup cannot run from this folder";

WideText CannotRunFromFolderText(const WideText& folder)
{
    return L"Setup cannot run from the folder\n\n" + folder +
           L"\n\nIts name holds characters that programs without Unicode support cannot use on "
           L"this system, and Windows keeps no short name for it.\n\nCopy the installation "
           L"files to a folder with a plain name (letters A to Z and digits), for example "
           L"C:\\Setup, and start setup from there.";
}

bool SettleCurrentDirectory(IFolderHost& host, const WideText& current)
{
    std::string bytes;
    WideText chosen;
    switch (ChooseAnsiPath(host, current, bytes, &chosen)) {
    case AnsiPathForm::Long:
        return true;
    case AnsiPathForm::Short:
        // Every path the setup makes from here on, and the working folder of
        // every program it starts, then names the same files in ASCII.
        if (host.EnterFolder(chosen))
            return true;
        // The short form fits the code page but the system would not enter it: the user gets the
        // same box as for None.
        break;
    case AnsiPathForm::None:
        break;
    }
    host.ShowMessage(kCannotRunFromFolderCaption, CannotRunFromFolderText(current));
    return false;
}

const wchar_t kCannotUseFolderCaption[] = L"Setup cannot use a folder";

WideText CannotUseFolderText(const WideText& folder)
{
    return L"Setup cannot use the folder\n\n" + folder +
           L"\n\nIts name holds characters that programs without Unicode support cannot use on "
           L"this system, and Windows keeps no short name for it. Setup has left the settings "
           L"in it unchanged.\n\nRename the folder to a plain name (letters A to Z and digits), "
           L"or have short names turned on for its drive, and start setup again.";
}
