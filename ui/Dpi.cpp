#include "ui/Dpi.h"

#include "ui/DpiRules.h"

int ScreenDpi()
{
    int dpi = kDesignDpi;
    if (HDC screen = GetDC(nullptr)) {
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kDesignDpi;
}

HICON LoadSmallIcon(HINSTANCE instance, int id)
{
    // Not shared: a shared load hands back whichever size was loaded first.
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), 0));
}
