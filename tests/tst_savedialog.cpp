/*
 * Checks which file the save dialog would return, without ever showing it. A temporary home
 * folder, set through the environment, stands in for the user's, so the start folders are known.
 * The helper builds a dialog from the arguments a page would send, enters a name and reads back
 * the chosen path. The tests cover the added extension and the choice of start folder.
 */
#include "shell/savedialog.h"
#include "offscreenapp.h"
#include "scopedenv.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A dialog is built and answered as the user would, but never shown.
class SaveDialog : public OffscreenAppTest
{
protected:
    // Documents has to exist before a dialog is built, as startFolder() passes over a folder that
    // is missing.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_documents)); }

    /// The dialog for a backup or a PDF, answered with `typed` in its name field.
    static QString answer(const folio::SaveDialog &saves, const QString &proposed, const QString &extension,
                          const QString &typed)
    {
        const QJsonObject args{
            {u"defaultPath"_s, proposed},
            {u"filters"_s, QJsonArray{QJsonObject{{u"name"_s, extension}, {u"extensions"_s, QJsonArray{extension}}}}},
        };
        const auto dialog = saves.create(nullptr, args);
        // Qt's own dialog keeps the selection itself, so it can be set and read without a native
        // window.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // A null string means that the user keeps the proposed name.
        if (!typed.isNull())
            dialog->selectFile(typed);
        const QStringList chosen = dialog->selectedFiles();
        return chosen.isEmpty() ? u"<none>"_s : chosen.constFirst();
    }

    // Order matters: the members below take their paths from m_home. XDG_CONFIG_HOME is moved too,
    // because Qt looks there for a user's own choice of Documents folder.
    QTemporaryDir m_home;
    QString m_documents = m_home.path() + u"/Documents"_s;
    ScopedEnv m_homeEnv{"HOME", m_home.path().toUtf8()};
    ScopedEnv m_configEnv{"XDG_CONFIG_HOME", (m_home.path() + u"/.config"_s).toUtf8()};
};

} // namespace

TEST_F(SaveDialog, OffersTheFilterAndAddsItsExtensionToABareName)
{
    folio::SaveDialog saves;
    const QJsonObject args{
        {u"defaultPath"_s, u"Trip.diary"_s},
        {u"filters"_s, QJsonArray{QJsonObject{{u"name"_s, u"diary"_s}, {u"extensions"_s, QJsonArray{u"diary"_s}}}}},
    };
    const auto dialog = saves.create(nullptr, args);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), u"diary"_s);
    EXPECT_EQ(dialog->nameFilters(), QStringList{u"diary (*.diary)"_s});

    // A bare name gains the filter's extension, while "report.pdf" does not become
    // "report.pdf.pdf".
    const struct {
        QString typed;
        QString extension;
        QString chosen;
    } cases[] = {
        {QString(), u"diary"_s, u"Trip.diary"_s},
        {u"report"_s, u"pdf"_s, u"report.pdf"_s},
        {u"report.pdf"_s, u"pdf"_s, u"report.pdf"_s},
        {u"Notes"_s, u"diary"_s, u"Notes.diary"_s},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(answer(saves, u"Trip."_s + row.extension, row.extension, row.typed), m_documents + u'/' + row.chosen)
            << row.typed.toStdString();
    }
}

TEST_F(SaveDialog, OpensWhereTheLastFileWasSavedElseInDocuments)
{
    folio::SaveDialog saves;
    EXPECT_EQ(saves.startFolder(), m_documents);
    EXPECT_EQ(answer(saves, u"Trip.pdf"_s, u"pdf"_s, QString()), m_documents + u"/Trip.pdf"_s);

    const QString exports = m_home.path() + u"/Exports"_s;
    ASSERT_TRUE(QDir().mkpath(exports));
    // Takes the path of the saved file and keeps its folder for the next dialog, whatever the file
    // type.
    saves.remember(exports + u"/Trip.pdf"_s);
    EXPECT_EQ(saves.startFolder(), exports);
    EXPECT_EQ(answer(saves, u"Plans.diary"_s, u"diary"_s, QString()), exports + u"/Plans.diary"_s);

    // A cancelled dialog changes nothing.
    saves.remember(QString());
    EXPECT_EQ(saves.startFolder(), exports);

    // A folder that has gone since, then no Documents either.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    // The remembered folder is tested at each call, so once it is gone the choice falls back to
    // Documents, and then to the home folder.
    EXPECT_EQ(saves.startFolder(), m_documents);
    ASSERT_TRUE(QDir(m_documents).removeRecursively());
    EXPECT_EQ(saves.startFolder(), m_home.path());
}
