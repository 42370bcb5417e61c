// Text in the ANSI code page, walked by character. On the double-byte code
// pages of Japanese, Chinese and Korean systems (932, 936, 949, 950) a
// character can take two bytes, and the second can be 0x5C ("\") or 0xA0:
// only a byte that begins a character counts as that character. Every other
// code page is walked byte by byte. No Windows calls; the shells pass the
// system's code page (GetACP).
#pragma once

#include <cstddef>
#include <string>

// The byte begins a character of two bytes in the code page.
bool IsLeadByte(unsigned codePage, unsigned char byte);

// Where the character that begins at pos ends (a lead byte at the very end
// stands alone).
size_t NextCharacter(const std::string& text, size_t pos, unsigned codePage);

// The first (from a character's start) or last character that is one of the
// single bytes in chars; npos when there is none.
size_t FindCharacterOf(const std::string& text, const char* chars, unsigned codePage,
                       size_t from = 0);
size_t FindLastCharacterOf(const std::string& text, const char* chars, unsigned codePage);

// The last character is c (a single byte).
bool EndsWithCharacter(const std::string& text, char c, unsigned codePage);
