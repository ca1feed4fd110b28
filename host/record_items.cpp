#include "host/record_items.h"

namespace {
// Items 1-3: version, id, font name; 4-22: font size .. knob size; 23-27:
// icon font and icon names; 28-32: fill colour and shadow; 33: tracks; 34-55:
// display mode .. playlist mode; 56-64: labels; 65-69: accents, muted, glow,
// rotate; 70: breakpoint records.
// clang-format off
const char* const kRecordLayout = "iis" "iiiiiiiiiiiiiiiiiii" "sssss" "iiiii" "a" "iiiiiiiiiiiiiiiiiiiiii"
                                  "sssssssss" "iiiii" "m";
// clang-format on
} // namespace

std::vector<RecordItem> ReadRecordItems(const std::vector<BYTE>& record) {
    CMemFile file(record);
    CArchive ar(&file, CArchive::load);
    std::vector<RecordItem> items;
    for (const char* kind = kRecordLayout; *kind; ++kind) {
        RecordItem item;
        item.kind = *kind;
        switch (*kind) {
        case 'i':
            ar >> item.number;
            break;
        case 's':
            ar >> item.text;
            break;
        case 'a':
            item.list.Serialize(ar);
            break;
        case 'm':
            // Read pair by pair, not into a map: the order and every entry stay as stored.
            for (unsigned long long n = ar.ReadCount(); n > 0; --n) {
                CString key, value;
                ar >> key >> value;
                item.map.emplace_back(std::move(key), std::move(value));
            }
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<BYTE> WriteRecordItems(const std::vector<RecordItem>& items) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    for (const RecordItem& item : items) {
        switch (item.kind) {
        case 'i':
            ar << item.number;
            break;
        case 's':
            ar << item.text;
            break;
        case 'a':
            const_cast<CStringArray&>(item.list).Serialize(ar); // storing only reads the list
            break;
        case 'm':
            ar.WriteCount(item.map.size());
            for (const auto& [key, value] : item.map)
                ar << key << value;
            break;
        }
    }
    return file.Data();
}
