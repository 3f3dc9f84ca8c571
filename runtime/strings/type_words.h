// Type words: how a statement tells the runtime what kind of variable it reads into.
// The low bits give a number's width, the high bits its kind; the line editor, the
// numeric field scan and the converter all speak this one vocabulary.
#pragma once
#include <cstdint>

constexpr uint32_t type_width = 0x000001FF;      // 8, 16, 32, 64 bits; 256 for extended
constexpr uint32_t type_whole_line = 0x00000200; // first text target: one field
constexpr uint32_t type_keep_value = 0x01000000; // numeric: not cleared at the start
constexpr uint32_t type_unsigned = 0x10000000;
constexpr uint32_t type_floating = 0x20000000;
constexpr uint32_t type_text = 0x40000000;

// The words the converter passes for its single-precision and 32-bit integer targets.
constexpr uint32_t single_type_word = 0x28400020;
constexpr uint32_t int32_type_word = 0x08400020;
