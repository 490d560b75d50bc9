/*
 * Formats an error code as the system's message followed by its number, so code 2 ends in "(os
 * error 2)".
 */
#include "base/oserror.h"

#include <cerrno>
#include <system_error>

namespace folio {

using namespace Qt::Literals::StringLiterals;

QString osError(int code)
{
    return QString::fromStdString(std::system_category().message(code)) + u" (os error "_s
           + QString::number(code) + u')';
}

QString lastOsError() { return osError(errno); }

} // namespace folio
