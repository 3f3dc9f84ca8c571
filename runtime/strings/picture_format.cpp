// The picture engine: walks the picture from a position, copying literal characters,
// until the value of this call is placed in its field and the next field is reached.
// Recognising numeric and string fields is here; rendering numbers is picture_field.cpp.
#include "runtime/strings/picture_format.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/strings/picture_field.h"
#include "runtime/strings/string_ops.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
digit_text make_zero() {
    digit_text zero;
    zero.digits[0] = '0';
    zero.count = 1;
    return zero;
}
digit_text placed_number = make_zero();
bool single_placed = false; // the number is placed_single, not placed_number
float placed_single = 0;

enum class place_mode { numeric, string, placed };

struct engine {
    std::string_view picture;
    rt_string* string_value;
    place_mode mode;
    std::string added; // everything this call appends to the output
};

// ---- numeric fields

bool run_at(std::string_view picture, size_t i, std::string_view run) {
    return picture.substr(i, run.size()) == run;
}

// The "**", "**$" and "$$" openings, and a leading "+"; states 0 and 1 only.
bool take_opening(std::string_view picture, size_t& i, picture_field& field, int& state) {
    if (run_at(picture, i, "**$")) {
        field.star_fill = field.currency = true;
        field.integer_positions = 2;
        i += 3;
    } else if (run_at(picture, i, "**") || run_at(picture, i, "$$")) {
        (picture[i] == '*' ? field.star_fill : field.currency) = true;
        field.integer_positions = picture[i] == '*' ? 2 : 1;
        i += 2;
    } else if (state == 0 && picture[i] == '+') {
        field.leading_plus = true;
        ++i;
        state = 1;
        return true;
    } else {
        return false;
    }
    state = 2;
    return true;
}

// Takes the character at `i` into the field; false when the field ends there. A
// trailing sign belongs to the field and ends it.
bool take_field_character(std::string_view picture, size_t& i, picture_field& field, int& state) {
    char c = picture[i];
    if (state >= 2 && (c == '+' || c == '-')) {
        (c == '+' ? field.trailing_plus : field.trailing_minus) = true;
        ++i;
        return false;
    }
    if ((state == 2 || state == 3) && run_at(picture, i, "^^^^")) {
        field.exponent_digits = run_at(picture, i, "^^^^^") ? 3 : 2;
        i += static_cast<size_t>(field.exponent_digits) + 2;
        state = 4;
    } else if (state == 3 && c == '#') {
        ++field.fraction_digits;
        ++i;
    } else if ((state == 2 && c == ',') || (state <= 2 && c == '#')) {
        field.comma |= c == ',';
        ++field.integer_positions;
        ++i;
        state = 2;
    } else if (state <= 2 && c == '.') {
        field.point = true;
        ++i;
        state = 3;
    } else {
        return state <= 1 && take_opening(picture, i, field, state);
    }
    return true;
}

// A numeric field at `position`, and where it ends; "+", "." or "$" alone are none.
bool parse_picture_field(std::string_view picture, size_t position, picture_field& field,
                         size_t& end) {
    int state = 0; // 0 nothing, 1 leading "+", 2 integer part, 3 after ".", 4 exponent
    field = {};
    end = position;
    while (end < picture.size() && take_field_character(picture, end, field, state)) {
    }
    return state >= 2 && field.integer_positions + field.fraction_digits > 0;
}

// ---- string fields

constexpr size_t whole_string = 0; // "&"
constexpr size_t no_string_field = SIZE_MAX;

// The width of a string field at `i`: "!" 1, "\  \" both backslashes and the blanks.
size_t string_field_width(std::string_view picture, size_t i) {
    if (picture[i] == '&') return whole_string;
    if (picture[i] == '!') return 1;
    if (picture[i] != '\\') return no_string_field;
    size_t close = picture.find_first_not_of(' ', i + 1);
    if (close == std::string_view::npos || picture[close] != '\\') return no_string_field;
    return close - i + 1;
}

void place_string(engine& e, size_t width) {
    std::string_view value = view_of(e.string_value);
    if (width == whole_string) {
        e.added += value;
        return;
    }
    std::string_view shown = value.substr(0, width);
    e.added += shown;
    e.added.append(width - shown.size(), ' ');
}

// ---- the walk through the picture

// Outcome of one step: go on, or end the call returning `next`.
struct step_result {
    bool done;
    int32_t next;
};

// Whether the value of this call goes into the field of `kind` found here; if not,
// `result` ends the call: the field is the next value's, or of the wrong kind.
bool takes_value(engine& e, place_mode kind, size_t p, step_result& result) {
    if (e.mode == kind) return true;
    if (e.mode == place_mode::placed) {
        result = {true, static_cast<int32_t>(p)};
    } else {
        rt_error(error_type_mismatch);
        result = {true, 0};
    }
    return false;
}

// The value is placed; the walk goes on behind its field to the next field.
step_result value_placed(engine& e, size_t& p, size_t end) {
    e.mode = place_mode::placed;
    p = end;
    return {p == e.picture.size(), 0};
}

step_result step(engine& e, size_t& p) {
    step_result result{false, 0};
    picture_field field;
    size_t end = 0;
    if (parse_picture_field(e.picture, p, field, end)) {
        if (!takes_value(e, place_mode::numeric, p, result)) return result;
        if (single_placed)
            render_single_field(field, placed_single, e.added);
        else
            render_picture_field(field, placed_number, e.added);
        return value_placed(e, p, end);
    }
    size_t width = string_field_width(e.picture, p);
    if (width != no_string_field) {
        if (!takes_value(e, place_mode::string, p, result)) return result;
        place_string(e, width);
        return value_placed(e, p, p + std::max<size_t>(width, 1));
    }
    // "_" takes the next character literally, unless it is the picture's last.
    if (e.picture[p] == '_' && p + 1 < e.picture.size()) ++p;
    e.added += e.picture[p++];
    return result;
}

// Walks from `position` to the end of the picture and around once more from its start
// when the value is still waiting for its field.
int32_t walk(engine& e, int32_t position) {
    size_t p = e.picture.size(); // a position outside the picture starts over at 0
    if (position >= 0 && static_cast<size_t>(position) <= p) p = static_cast<size_t>(position);
    bool pass_from_start = position == 0;
    for (;;) {
        while (p < e.picture.size()) {
            step_result result = step(e, p);
            if (result.done) return result.next;
        }
        p = 0;
        if (e.mode == place_mode::placed) return 0;
        // A whole pass from the start without a field for the value: none exists.
        if (pass_from_start) {
            rt_error(error_illegal_function_call);
            return 0;
        }
        pass_from_start = true;
    }
}
} // namespace

digit_text& number_to_place() {
    single_placed = false;
    return placed_number;
}

void single_to_place(float value) {
    single_placed = true;
    placed_single = value;
}

int32_t picture_format(rt_string* picture, int32_t position, rt_string* output,
                       rt_string* string_value) {
    if (pending_error) return 0;
    engine e{view_of(picture),
             string_value,
             string_value ? place_mode::string : place_mode::numeric,
             {}};
    int32_t next = walk(e, position);
    // The output grows once per call, not once per character.
    if (!e.added.empty()) string_assign(output, string_concat(output, temporary_copy(e.added)));
    return next;
}
