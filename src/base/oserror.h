#pragma once

#include <QString>

namespace folio {

/// A system error as command messages show it: "{message} (os error {code})".
[[nodiscard]] QString osError(int code);

/// osError of the current errno.
[[nodiscard]] QString lastOsError();

} // namespace folio
