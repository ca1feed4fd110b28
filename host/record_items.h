// The element's object record as the host walks it: items of four kinds in
// the order the element stores them. The host needs two things from it that
// the interface does not offer: the breakpoint keys (to publish their media
// queries) and the icon font name (which only a loaded record can set).
#pragma once
#include "host/cli.h"
#include <utility>

struct RecordItem {
    char kind = 'i'; // 'i' integer, 's' string, 'a' string list, 'm' string map
    int number = 0;
    CString text;
    CStringArray list;
    std::vector<std::pair<CString, CString>> map;
};

// The 23rd item: the element's icon font name.
constexpr size_t kRecordIconFontItem = 23;
// The 33rd item: the track list, one record a track.
constexpr size_t kRecordTracksItem = 33;

// Throws CArchiveException when the bytes do not hold a whole record.
std::vector<RecordItem> ReadRecordItems(const std::vector<BYTE>& record);
std::vector<BYTE> WriteRecordItems(const std::vector<RecordItem>& items);
