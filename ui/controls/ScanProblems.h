#pragma once

#include "fileops/FileOpResult.h"

#include <QString>

#include <vector>

namespace tarnwick {

// The one wording of what a scan could not read, shared by the home view (a
// scan that found nothing) and the results view (results that are
// incomplete). Pure; UI thread (texts are looked up in the user's language).
namespace ScanProblems {

// Folders named one by one; past this many, the rest are counted.
inline constexpr std::size_t kShownFolders = 10;

// A first line saying the results are incomplete, then one line per folder
// that could not be read, with the reason (a control character or line
// separator in its name spelled out as \xNN, so each stays on its line), at
// most kShownFolders of them and
// then "and N more" (never "and 1 more": that one is named instead). Empty
// when there were none.
QString text(const std::vector<FileOpResult> &failures);

} // namespace ScanProblems

} // namespace tarnwick
