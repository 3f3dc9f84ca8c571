// Reading MTL statements. Keywords are matched without regard to case, as exporters
// vary; names and file names are taken byte for byte. A statement that cannot be read
// (a missing or malformed number, an unknown keyword) is passed over: a library is
// somebody else's file, and one bad line must not cost the model its other materials.
#include "converter/mtl_library.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A library line's text without the blanks and tabs around it, nor the CR of a CR LF
// line end when the line was split at its LF (the library reader splits at CR too,
// the tests and the fuzz target do not).
std::string_view trimmed_line(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && (is_blank(text[first]) || text[first] == '\r')) ++first;
    size_t last = text.size();
    while (last > first && (is_blank(text[last - 1]) || text[last - 1] == '\r')) --last;
    return text.substr(first, last - first);
}

// The next run of non-blanks from `at`; `at` moves past it.
std::string_view next_word(std::string_view text, size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
    size_t start = at;
    while (at < text.size() && !is_blank(text[at])) ++at;
    return text.substr(start, at - start);
}

bool same_word(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char a = word[i], b = keyword[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A finite number, written in full (one optional sign, digits, point, exponent).
std::optional<double> number_of(std::string_view word) {
    // from_chars takes a '-' but no '+': a '+' is dropped here, and must not leave a
    // second sign behind it ("+-1" is no number).
    if (!word.empty() && word[0] == '+') {
        word.remove_prefix(1);
        if (!word.empty() && (word[0] == '-' || word[0] == '+')) return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "r [g b]": one value stands for all three. The spectral and xyz forms name no
// RGB colour, so they count as not given.
bool read_colour(std::string_view rest, colour& out) {
    size_t at = 0;
    std::optional<double> values[3];
    int count = 0;
    for (std::string_view word; count < 3 && !(word = next_word(rest, at)).empty(); ++count) {
        values[count] = number_of(word);
        if (!values[count]) return false;
    }
    if (count == 0 || count == 2) return false;
    for (int i = 0; i < 3; ++i) out[i] = *values[count == 1 ? 0 : i];
    return true;
}

bool read_scalar(std::string_view rest, double& out) {
    size_t at = 0;
    std::optional<double> value = number_of(next_word(rest, at));
    if (value) out = *value;
    return value.has_value();
}

// The options of a texture map statement, and the file name after them. Options take
// a fixed number of words, except -o, -s and -t, which take one to three numbers.
// The first word that is no option starts the file name, which runs to the line's end.
bool read_map(std::string_view rest, texture_map& map) {
    struct option {
        const char* name;
        int words; // -1: one to three numbers
    };
    static constexpr option options[] = {
        {"-blendu", 1}, {"-blendv", 1},  {"-bm", 1},   {"-boost", 1}, {"-cc", 1},
        {"-clamp", 1},  {"-imfchan", 1}, {"-mm", 2},   {"-o", -1},    {"-s", -1},
        {"-t", -1},     {"-texres", 1},  {"-type", 1},
    };
    texture_map read;
    size_t at = 0;
    for (;;) {
        size_t word_start = at;
        std::string_view word = next_word(rest, at);
        if (word.empty()) return false; // options and no file
        const option* found = nullptr;
        for (const option& o : options)
            if (same_word(word, o.name)) found = &o;
        if (!found) {
            while (word_start < rest.size() && is_blank(rest[word_start])) ++word_start;
            read.file = std::string(trimmed_line(rest.substr(word_start)));
            break;
        }
        if (found->words > 0) {
            std::string_view first = next_word(rest, at);
            for (int i = 1; i < found->words; ++i) next_word(rest, at);
            if (same_word(word, "-clamp")) read.clamp = same_word(first, "on");
            continue;
        }
        double values[3] = {0, 0, 0};
        int count = 0;
        for (size_t before = at; count < 3; before = at, ++count) {
            std::optional<double> value = number_of(next_word(rest, at));
            if (!value) {
                at = before;
                break;
            }
            values[count] = *value;
        }
        if (count == 0) continue;
        if (same_word(word, "-o")) read.offset = {values[0], count > 1 ? values[1] : 0};
        if (same_word(word, "-s")) read.scale = {values[0], count > 1 ? values[1] : 1};
    }
    for (char& c : read.file)
        if (c == '\\') c = '/';
    map = std::move(read);
    return true;
}

void begin_material(mtl_reader& reader, std::string_view name) {
    reader.current = -1;
    if (name.empty()) return;
    auto found = reader.wanted->find(std::string(name));
    if (found == reader.wanted->end()) return;
    mtl_material& material = (*reader.materials)[static_cast<size_t>(found->second)];
    if (material.defined) return; // the first definition holds
    material = mtl_material{};
    material.defined = true;
    material.library = reader.library;
    reader.current = found->second;
}
} // namespace

void mtl_read_line(mtl_reader& reader, std::string_view line) {
    line = trimmed_line(line);
    if (line.empty() || line[0] == '#') return;
    size_t at = 0;
    std::string_view keyword = next_word(line, at);
    std::string_view rest = trimmed_line(line.substr(at));
    if (same_word(keyword, "newmtl")) return begin_material(reader, rest);
    if (reader.current < 0) return;
    mtl_material& m = (*reader.materials)[static_cast<size_t>(reader.current)];
    if (same_word(keyword, "Kd")) {
        m.has_kd = read_colour(rest, m.kd) || m.has_kd;
    } else if (same_word(keyword, "Ks")) {
        m.has_ks = read_colour(rest, m.ks) || m.has_ks;
    } else if (same_word(keyword, "Ka")) {
        m.has_ka = read_colour(rest, m.ka) || m.has_ka;
    } else if (same_word(keyword, "Ke")) {
        m.has_ke = read_colour(rest, m.ke) || m.has_ke;
    } else if (same_word(keyword, "Ns")) {
        m.has_ns = read_scalar(rest, m.ns) || m.has_ns;
    } else if (same_word(keyword, "d")) {
        size_t from = 0;
        if (same_word(next_word(rest, from), "-halo")) rest = trimmed_line(rest.substr(from));
        m.has_d = read_scalar(rest, m.d) || m.has_d;
    } else if (same_word(keyword, "Tr")) {
        m.has_tr = read_scalar(rest, m.tr) || m.has_tr;
    } else if (same_word(keyword, "map_Kd")) {
        m.has_map = read_map(rest, m.map) || m.has_map;
    }
}

double mtl_opacity(const mtl_material& material) {
    if (material.has_d) return material.d;
    // Exporters disagree on Tr: most mean transparency, some (MeshLab) opacity, and
    // write "Tr 1" into every opaque material. A Tr of 1 or more is therefore taken as
    // opaque, so that Tr alone never hides a material.
    if (material.has_tr && material.tr < 1) return 1 - material.tr;
    return 1;
}

bool mtl_has_opacity(const mtl_material& material) {
    return material.has_d || (material.has_tr && material.tr < 1);
}
