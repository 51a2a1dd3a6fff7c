// Blank trimming and capitals of the texts the system keeps in fixed-width
// columns: one place for every layer, so no folder keeps its own copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevant {

// Trailing blanks removed; `blanks` names the characters that count as
// blanks (the space alone unless a caller wants tabs or line ends too).
std::string qv_rtrim(const std::string& s, std::string_view blanks = " ");
// Leading and trailing blanks removed.
std::string qv_trim(const std::string& s, std::string_view blanks = " ");
// Texts are UTF-8 and fixed-width columns count characters, not bytes: the
// length in characters, the first `n` characters (a cut never splits one),
// and the text cut or padded with blanks to exactly `width` characters.
size_t qv_char_count(std::string_view s);
std::string qv_left_chars(const std::string& s, size_t n);
std::string qv_fit_chars(const std::string& s, size_t width);
// The length of the well-formed UTF-8 character at byte `i` and its code
// point; 0 when the bytes there are not one.
size_t qv_utf8_char_at(std::string_view s, size_t i, unsigned& cp);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF): what a UTF-8 database accepts.
bool qv_valid_utf8(std::string_view s);
// Whether the text is well-formed UTF-8 without control characters (C0, DEL
// and C1): what may be shown on a terminal or a window as it is.
bool qv_plain_text(std::string_view s);
// The text as it may be shown: each control character and each byte of a
// malformed sequence becomes "?", so a console is never driven by it.
std::string qv_visible(std::string_view s);
// Lines of tab-separated fields (the registry's files, the office worker's
// requests and answers): inside a field a backslash, tab, line end or NUL is
// written as an escape, so any text stays one field of one line.
std::string qv_field_escaped(const std::string& s);
std::string qv_field_unescaped(const std::string& s);
// The fields of such a line, unescaped.
std::vector<std::string> qv_fields_of(const std::string& line);
// Capitals, the accented Latin letters and ñ included (UTF-8).
std::string qv_upper(std::string s);
// Capitals of the ASCII letters only, every other byte kept: how SQL words,
// driver and store names and configuration keys are compared.
std::string qv_ascii_upper(std::string s);
// Bytes as hexadecimal digits, two a byte, in capitals unless `lower`.
std::string qv_hex(const unsigned char* bytes, size_t n, bool lower = false);
// Base64 with padding and no line breaks, and back: the bytes of such a
// text, or nothing when it is not one (a length not a multiple of four, a
// byte outside the alphabet, padding anywhere but at the end).
std::string qv_base64(std::string_view bytes);
std::optional<std::string> qv_unbase64(std::string_view text);
// A file: URL of a local path, every byte but the unreserved ones and "/"
// escaped: how LibreOffice is told its profile, and how its command line is
// then recognised.
std::string qv_file_url(const std::string& path);

// `text` with each `escape` followed by two hex digits read as that byte
// ("%41" or "=41" as "A"); an escape without two after it stays as it is.
std::string qv_hex_unescaped(const std::string& text, char escape);

}  // namespace brevant
