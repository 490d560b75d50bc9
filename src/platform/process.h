#pragma once

namespace folio {

/// Closes every descriptor but standard input, output and error, and `keep`
/// when it is one. A restarted copy calls it first thing: it would otherwise
/// hold the sockets and files of the copy that started it.
void closeInheritedDescriptors(int keep = -1);

} // namespace folio
