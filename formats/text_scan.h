#pragma once
#include <cstddef>
#include <cstring>

// Character tests shared by the line reader and the number readers.
// Plain ASCII rules: the C library's locale-dependent tests are never used on file data.

namespace objmap {

// Space, tab, line feed, vertical tab, form feed and carriage return.
inline bool is_white_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

inline bool is_ascii_letter(char c) {
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

// Returns the first position at or after p that is not white space; never reads past end.
inline const char* skip_white_space(const char* p, const char* end) {
    while (p < end && is_white_space(*p)) ++p;
    return p;
}

// True when word occurs anywhere in text[0, length): exact and case-sensitive.
inline bool contains_text(const char* text, std::size_t length, const char* word, std::size_t word_length) {
    if (word_length == 0) return true;
    const char* end = text + length;
    for (const char* p = text; static_cast<std::size_t>(end - p) >= word_length; ++p) {
        p = static_cast<const char*>(std::memchr(p, word[0], static_cast<std::size_t>(end - p) - word_length + 1));
        if (p == nullptr) return false;
        if (std::memcmp(p, word, word_length) == 0) return true;
    }
    return false;
}

}  // namespace objmap
