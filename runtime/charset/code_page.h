// Code page 437, the character set of the text screen and of every string the
// program handles, and its conversion to and from Unicode. Bytes below 128 are ASCII
// and map to themselves (control bytes stay control bytes).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a code page 437 byte.
uint32_t cp437_to_unicode(uint8_t byte);

// The code page 437 byte of a code point, or -1 when the code page lacks it.
int cp437_from_unicode(uint32_t code_point);

// UTF-8 text of code page 437 bytes. Plain ASCII comes out unchanged.
std::string utf8_from_cp437(std::string_view bytes);

// Code page 437 bytes of UTF-8 text, for text that comes from outside the program
// (the command line). False, leaving `bytes` unspecified, when the text is not valid
// UTF-8 or holds a character that the code page lacks.
bool cp437_from_utf8(std::string_view utf8, std::string& bytes);

// Whether `text` is well-formed UTF-8 (no overlong forms or surrogates).
bool is_utf8(std::string_view text);

// Code page 437 bytes of UTF-8 text for showing it, whatever it holds: "?" for each
// character the code page lacks and for each malformed sequence.
std::string cp437_shown_from_utf8(std::string_view utf8);
