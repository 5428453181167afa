#pragma once

namespace tarnwick {

// Limits of the running process that the walk depends on.
namespace ProcessLimits {

// The walk and the removal keep a bounded number of folders open, but a scan,
// a deletion and the toolkit together can meet the default soft limit: raise
// it to the hard limit. Call once at start.
void raiseOpenFileLimit();

} // namespace ProcessLimits

} // namespace tarnwick
