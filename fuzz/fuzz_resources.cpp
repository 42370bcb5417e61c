// A program's resources, an icon file, a version resource and the starter's
// texts, read from any bytes: never a crash or a read outside them. Where the resources can be
// rewritten, what was written reads back with the product's texts.
#include "pack/ProgramIdentity.h"
#include "pack/StarterTexts.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<PeResource> resources;
    if (ReadPeResources(bytes, resources, error)) {
        IconFileOfProgram(resources);
        std::string image = bytes;
        ProgramIdentity identity;
        identity.productName = "Product";
        identity.productVersion = "1.2";
        if (ApplyIdentity(image, identity, error)) {
            std::vector<PeResource> again;
            VersionInfo version;
            if (!ReadPeResources(image, again, error))
                abort();
            const PeResource* written = FindPeResource(again, kResourceVersion);
            if (!written || !ReadVersionResource(written->data, version) ||
                !version.Find("ProductName") || *version.Find("ProductName") != "Product" ||
                version.fileVersion[0] != 1 || version.fileVersion[1] != 2)
                abort();
        }
    }
    std::vector<IconImage> images;
    ReadIconFile(bytes, images, error);
    VersionInfo version;
    ReadVersionResource(bytes, version);
    // The starter's texts: every text chosen ends within the bytes.
    size_t at[static_cast<size_t>(StarterText::Count)];
    if (ChooseStarterTexts(data, size, size > 0 && data[0] & 1 ? "de-CH" : "auto", 0x0407, at))
        for (size_t t : at)
            StarterTextAt(data, t);
    return 0;
}
