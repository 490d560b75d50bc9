#pragma once

namespace folio {

/// True inside an app sandbox container (the marker variable, or a home
/// folder of the form …/Library/Containers/<id>/Data); never on an ordinary
/// Linux desktop.
[[nodiscard]] bool is_sandboxed();

} // namespace folio
