// The markup builder's former per-track path, for comparison in benchmarks.
#pragma once
#include "extension/BrixelExtension.h"

namespace baseline {
// Appends one data button per track, as GetHtml did before it was sped up.
void AppendDataButtons(CString& out, CBrixelExtension& o);
} // namespace baseline
