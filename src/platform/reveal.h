#pragma once

#include <QString>

namespace folio {

/// Shows a file or folder selected in the desktop's file manager, or else
/// opens the folder that holds it. Never opens the item itself.
bool revealInFileManager(const QString &absolutePath);

} // namespace folio
