// Sampled line offsets with a bounded table.
#include "converter/line_index.h"

void line_index_add(line_index& index, int64_t offset) {
    if (index.offsets.size() == line_index_bound) {
        // Every other entry goes, and the stride doubles: the entries kept are those of
        // lines that the doubled stride divides, and the next line's is one of them.
        for (size_t j = 0; 2 * j < index.offsets.size(); ++j)
            index.offsets[j] = index.offsets[2 * j];
        index.offsets.resize(index.offsets.size() / 2);
        index.stride *= 2;
        if (index.lines % index.stride != 0) return;
    }
    index.offsets.push_back(offset);
}

int64_t line_index_before(const line_index& index, int64_t k, int64_t& offset) {
    auto entry = static_cast<size_t>(k / index.stride);
    if (entry >= index.offsets.size()) entry = index.offsets.size() - 1;
    offset = index.offsets[entry];
    return static_cast<int64_t>(entry) * index.stride;
}
