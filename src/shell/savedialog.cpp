/*
 * Builds a save dialog from the page's JSON arguments and picks the folder it opens in. The caller
 * runs the dialog and passes the chosen path to remember, which steers startFolder for the next
 * one.
 */
#include "shell/savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList nameFilters(const QJsonArray &filters)
{
    QStringList out;
    for (const QJsonValue &filter : filters) {
        QStringList patterns;
        for (const QJsonValue &extension : filter.toObject().value(u"extensions").toArray())
            patterns << u"*."_s + extension.toString();
        // Name "Text" with txt and md gives "Text (*.txt *.md)", the form QFileDialog parses.
        out << u"%1 (%2)"_s.arg(filter.toObject().value(u"name").toString(), patterns.join(u' '));
    }
    return out;
}

QString firstExtension(const QJsonArray &filters)
{
    return filters.first().toObject().value(u"extensions").toArray().first().toString();
}

bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

std::unique_ptr<QFileDialog> SaveDialog::create(QWidget *parent, const QJsonObject &args) const
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QJsonArray filters = args.value(u"filters").toArray();
    if (!filters.isEmpty()) {
        dialog->setNameFilters(nameFilters(filters));
        dialog->setDefaultSuffix(firstExtension(filters));
    }
    const QString proposed = args.value(u"defaultPath").toString();
    // An absolute proposal brings its own folder; a bare or empty one needs the start folder set
    // before selectFile.
    if (!QFileInfo(proposed).isAbsolute())
        dialog->setDirectory(startFolder());
    dialog->selectFile(proposed);
    return dialog;
}

QString SaveDialog::startFolder() const
{
    // Checked on each call, as the folder may have been removed since the last save.
    if (isFolder(m_lastFolder))
        return m_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

void SaveDialog::remember(const QString &chosenPath)
{
    // A cancelled dialog yields an empty path, which must not replace the remembered folder.
    if (!chosenPath.isEmpty())
        m_lastFolder = QFileInfo(chosenPath).absolutePath();
}

} // namespace folio
