#pragma once

namespace folio {

/// Waits until the process `pid` has ended, at most `timeoutMs`; answers
/// whether it has.
bool waitForProcessEnd(long long pid, int timeoutMs);

} // namespace folio
