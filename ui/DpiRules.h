// Sizes that follow the display's scale. The dialogs scale with their font
// (dialog units); what the program makes itself (fonts, pictures) takes the
// system DPI, which setup.exe sees because its manifest declares it aware.
// Portable: no Windows headers.
#pragma once

// The DPI every size of the program is designed at.
inline constexpr int kDesignDpi = 96;

// The LOGFONT height (negative: character height) of a font of that many
// points at that DPI, rounded as MulDiv rounds. A DPI that is not positive
// counts as the design DPI.
int FontHeightForPoints(int points, int dpi);
