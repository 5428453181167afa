#pragma once

// Limits of the running process that the walk depends on.
namespace ProcessLimits {

// The walk keeps one descriptor open per folder level, so deep trees need more
// than the default soft limit: raise it to the hard limit. Call once at start.
void raiseOpenFileLimit();

} // namespace ProcessLimits
