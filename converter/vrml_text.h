// Text that goes into the VRML file from elsewhere.
#pragma once
#include <string>
#include <string_view>

struct rt_string;

// The content of a VRML string for a code page 437 text: '"' and '\' escaped with
// a backslash, the characters in UTF-8 (the file declares utf8). A new temporary;
// a temporary argument is consumed.
rt_string* vrml_string_content(rt_string* text);

// UTF-8 text as the content of a VRML string: '"' and '\' escaped with a backslash.
std::string vrml_escaped(std::string_view utf8);

// A relative url made of file names (bytes as the system gives them, "/" between
// directories) as the content of a VRML string: a byte that is not part of valid
// UTF-8 becomes %XX, and so do the characters a url reserves for itself ('%', '#',
// '?'), so that the names reach the reader as they are; then escaped as above.
std::string vrml_url_escaped(std::string_view path);
