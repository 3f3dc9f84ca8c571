// Formatted number output: a picture string whose fields ("#.##", "**$#,###", "##^^^^",
// "&", "!", "\  \") receive one value per call, with every other character copied.
// Each call appends to `output` and returns the position where the next value's call
// continues (0 after the last field). Nothing is printed here.
#pragma once
#include "runtime/strings/digit_text.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>

// The engine. With a string value it places that string in the next string field
// ("&", "!", "\  \"); with none (numeric mode) it places number_to_place() in the next
// numeric field. A value meeting a field of the other kind is error 13; a numeric
// value in a picture without a numeric field is error 5. Returns 0 at once while an
// error is pending.
int32_t picture_format(rt_string* picture, int32_t position, rt_string* output,
                       rt_string* string_value);

// The number that numeric mode places, filled by the entries below before they call
// the engine (zero until then). Program thread only, like every string operation.
digit_text& number_to_place();

// Or, instead, a finite single-precision value: numeric mode then places it through
// render_single_field, which makes its digits for the field it meets. Filling
// number_to_place() again replaces it.
void single_to_place(float value);

// The value entries: the value's digits are made exactly enough to decide rounding at
// any shown position. An infinite or not-a-number value is error 5 with nothing added.
int32_t format_single(rt_string* picture, float value, int32_t position, rt_string* output);
int32_t format_double(rt_string* picture, double value, int32_t position, rt_string* output);
int32_t format_extended(rt_string* picture, long double value, int32_t position, rt_string* output);
int32_t format_int64(rt_string* picture, int64_t value, int32_t position, rt_string* output);
int32_t format_uint64(rt_string* picture, uint64_t value, int32_t position, rt_string* output);
