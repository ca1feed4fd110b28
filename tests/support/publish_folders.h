// The host's publish folder table ("extension|folder" entries) as a test
// writes it: a list of texts, set on an element in one call.
#pragma once
#include "extension/BrixelExtension.h"
#include <initializer_list>

template <class Entries> void SetFolders(CBrixelExtension& e, const Entries& entries) {
    CStringArray table;
    for (const auto& entry : entries)
        table.Add(entry);
    e.SetPublishFolders(table);
}

inline void SetFolders(CBrixelExtension& e, std::initializer_list<const char16_t*> entries) {
    SetFolders<std::initializer_list<const char16_t*>>(e, entries);
}
