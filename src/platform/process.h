#pragma once

namespace folio {

/// Waits until the process `pid` has ended, at most `timeoutMs`; answers
/// whether it has.
bool waitForProcessEnd(long long pid, int timeoutMs);

/// Closes every descriptor but standard input, output and error. A restarted
/// copy calls it first thing: it would otherwise hold the sockets and files
/// of the copy that started it.
void closeInheritedDescriptors();

} // namespace folio
