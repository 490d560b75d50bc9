/*
 * Checks the Edit menu in two steps: first its entries, order and shortcuts, then what triggering
 * them announces. Undo and Redo go out as item ids through one signal, the other entries as web
 * view actions through a second, so no web view is needed here.
 */
#include "shell/editmenu.h"
#include "offscreenapp.h"

#include <QAction>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Menus are widgets and need the QApplication this base provides.
class EditMenuTest : public OffscreenAppTest {};

TEST_F(EditMenuTest, HoldsUndoRedoThenTheWebViewEditingItems)
{
    folio::EditMenu menu;
    EXPECT_EQ(menu.title(), QStringLiteral("Edit"));

    // An empty text stands for the separator.
    struct Row {
        QString text;
        QString keys;
    };
    const std::vector<Row> expected = {
        {QStringLiteral("Undo"), QStringLiteral("Ctrl+Z")},
        {QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z")},
        {QString(), QString()},
        {QStringLiteral("Cut"), QStringLiteral("Ctrl+X")},
        {QStringLiteral("Copy"), QStringLiteral("Ctrl+C")},
        {QStringLiteral("Paste"), QStringLiteral("Ctrl+V")},
        {QStringLiteral("Select All"), QStringLiteral("Ctrl+A")},
    };
    const auto actions = menu.actions();
    // Stops on a mismatch, since the loop indexes the expected rows by action position.
    ASSERT_EQ(actions.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Row &row = expected[std::size_t(i)];
        EXPECT_EQ(actions[i]->isSeparator(), row.text.isEmpty()) << i;
        EXPECT_EQ(actions[i]->text(), row.text) << i;
        // PortableText keeps the comparison independent of the platform's own key names.
        EXPECT_EQ(actions[i]->shortcut().toString(QKeySequence::PortableText), row.keys) << i;
        EXPECT_TRUE(actions[i]->isEnabled()) << i;
    }
}

TEST_F(EditMenuTest, UndoAndRedoOnlyAnnounceTheirIdsAndTheRestActOnTheView)
{
    folio::EditMenu menu;
    QStringList chosen;
    QList<QWebEnginePage::WebAction> webActions;
    QObject::connect(&menu, &folio::EditMenu::itemChosen, [&](const QString &id) { chosen << id; });
    QObject::connect(&menu, &folio::EditMenu::webActionRequested,
                     [&](QWebEnginePage::WebAction action) { webActions << action; });

    // The separator is triggered too and must add to neither list.
    for (QAction *action : menu.actions())
        action->trigger();

    EXPECT_EQ(chosen, (QStringList{QStringLiteral("qh-undo"), QStringLiteral("qh-redo")}));
    EXPECT_EQ(webActions, (QList<QWebEnginePage::WebAction>{QWebEnginePage::Cut, QWebEnginePage::Copy,
                                                            QWebEnginePage::Paste, QWebEnginePage::SelectAll}));
}

} // namespace
