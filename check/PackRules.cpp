// The [Pack] section: the product's name, version, maker and icon that
// setup-pack writes onto the one-file program. setup.exe reads none of it.
#include "check/Checker.h"


namespace check {

// Picks the [Pack] entries out of the values of the INI file and checks each by itself. A value
// that fails is reported and its field in identity stays as it was, so one bad entry does not cost
// the others.
void CChecker::PackRules(const IniFacts& f, int index, ProgramIdentity& identity)
{
    for (const auto& entry : f.values) {
        if (entry.first.first != kPackSection)
            continue;
        const std::string& key = entry.first.second;
        const std::string& value = entry.second;
        const Where here = At(index, f.LineOf(kPackSection, key));
        if (key == kPackIconKey) {
            const Found found = Lookup(value);
            std::string bytes, error;
            std::vector<IconImage> images;
            std::vector<std::string> notes;
            // Read comes last and runs only for a file that was found. An empty value needs its
            // own place in the test, since Lookup takes it for the medium itself.
            if (value.empty() || found.outside || !found.exists || found.folder ||
                !m_files.Read(found.actual, bytes)) {
                Add(here, Severity::Error, "pack-icon",
                    "the icon " + Quote(value) + " is not a file of the medium");
            } else if (!ReadIconFile(bytes, images, error, &notes)) {
                Add(here, Severity::Error, "pack-icon", found.actual + ": " + error);
            } else {
                CaseRule(here, found);
                for (const std::string& note : notes)
                    Add(here, Severity::Note, "pack-icon", found.actual + ": " + note);
                // The file's bytes are kept as they are; the images were decoded only to check
                // them.
                identity.icon = bytes;
            }
            continue;
        }
        const IdentityKey* known = nullptr;
        // Keys are compared exactly with the table that also supplies the list in the message
        // below, so a key added there is accepted and named without a change here.
        for (const IdentityKey& k : IdentityKeys())
            if (key == k.key)
                known = &k;
        if (!known) {
            std::string keys = kPackIconKey;
            for (const IdentityKey& k : IdentityKeys())
                keys += std::string(", ") + k.key;
            Add(here, Severity::Warning, "unknown-key",
                "key " + Quote(key) + " is not recognised in " + SectionName(kPackSection) +
                    "; setup-pack reads " + keys);
            continue;
        }
        std::string problem = IdentityTextProblem(value);
        // An empty version is accepted; a filled one must pass the general text check before its
        // form is looked at.
        if (problem.empty() && known->field == &ProgramIdentity::productVersion && !value.empty())
            problem = VersionProblem(value);
        if (!problem.empty())
            Add(here, Severity::Error, "pack-identity", Quote(key) + ": " + problem);
        else
            identity.*known->field = value;
    }
}

}  // namespace check
