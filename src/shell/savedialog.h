#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace folio {

/// The save dialog the page asks for, and the folder it opens in: the one
/// last saved to, else Documents.
class SaveDialog final {
public:
    /// A dialog proposing `args`' defaultPath (a bare name goes into the
    /// start folder) with its filters. Linux dialogs do not add the file's
    /// extension themselves, so the first filter's extension is the default
    /// suffix: a name typed without one still gets it.
    [[nodiscard]] std::unique_ptr<QFileDialog> create(QWidget *parent, const QJsonObject &args) const;

    /// Where the next dialog opens.
    [[nodiscard]] QString startFolder() const;

    /// Notes the folder of a path the user chose.
    void remember(const QString &chosenPath);

private:
    QString m_lastFolder;
};

} // namespace folio
