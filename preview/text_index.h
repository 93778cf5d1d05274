#pragma once
// Entries of a list found by their text, without a copy of it: a table of
// entry numbers, open addressed over at least twice as many slots as
// entries, and the list's own texts compared. A mesh may name hundreds of
// thousands of materials; a map of strings held each name again, in a node
// of its own.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace objmap {

struct text_index {
    std::vector<std::size_t> slots;  // an entry + 1, or 0 for none
    std::size_t entries = 0;
};

// The slot of text in index: the one that holds its entry, or the empty one
// where it would go. text_of(entry) gives each entry's text.
template <typename TextOf>
std::size_t find_text_slot(const text_index& index, std::string_view text, const TextOf& text_of) {
    const std::size_t mask = index.slots.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(text) & mask;
    while (index.slots[slot] != 0 && text_of(index.slots[slot] - 1) != text) slot = (slot + 1) & mask;
    return slot;
}

// The entry of text, or -1 when none has it.
template <typename TextOf>
long find_text(const text_index& index, std::string_view text, const TextOf& text_of) {
    if (index.entries == 0) return -1;
    const std::size_t slot = find_text_slot(index, text, text_of);
    return index.slots[slot] == 0 ? -1 : static_cast<long>(index.slots[slot] - 1);
}

// Adds entry, whose text (text_of(entry)) no entry has yet.
template <typename TextOf>
void add_text(text_index* index, std::size_t entry, const TextOf& text_of) {
    if (2 * (index->entries + 1) > index->slots.size()) {
        std::vector<std::size_t> old = std::move(index->slots);
        index->slots.assign(old.empty() ? 16 : 2 * old.size(), 0);
        for (const std::size_t held : old) {
            if (held != 0) index->slots[find_text_slot(*index, text_of(held - 1), text_of)] = held;
        }
    }
    index->slots[find_text_slot(*index, text_of(entry), text_of)] = entry + 1;
    ++index->entries;
}

}  // namespace objmap
