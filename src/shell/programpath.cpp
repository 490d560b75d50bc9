/*
 * Keeps one process-wide path, filled by the first call of either function; each later
 * recordProgramPath call overwrites it.
 */
#include "shell/programpath.h"

#include <QCoreApplication>

namespace folio {
namespace {

QString &recorded()
{
    static QString path;
    return path;
}

} // namespace

void recordProgramPath() { recorded() = QCoreApplication::applicationFilePath(); }

QString programPath()
{
    if (recorded().isEmpty())
        recordProgramPath();
    return recorded();
}

} // namespace folio
