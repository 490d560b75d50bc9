/*
 * Builds its entries once, in the constructor, and turns each chosen one into a signal. Undo and
 * Redo send out an event name through itemChosen, while the clipboard and selection entries send
 * an engine action, which install() ties to the given page.
 */
#include "shell/editmenu.h"

#include "bridge/bridgenames.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace folio {

EditMenu::EditMenu(QWidget *parent) : QMenu(QStringLiteral("Edit"), parent)
{
    setObjectName(QStringLiteral("edit-menu"));
    // Undo and Redo stand where the platform's predefined items would, with
    // their usual keys.
    addItem(bridge::kUndoMenuEvent.toString(), QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    addItem(bridge::kRedoMenuEvent.toString(), QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    addSeparator();
    // A standard key becomes the platform's first binding for it; further bindings the platform
    // may have are not registered.
    addWebAction(QStringLiteral("Cut"), QKeySequence::Cut, QWebEnginePage::Cut);
    addWebAction(QStringLiteral("Copy"), QKeySequence::Copy, QWebEnginePage::Copy);
    addWebAction(QStringLiteral("Paste"), QKeySequence::Paste, QWebEnginePage::Paste);
    addWebAction(QStringLiteral("Select All"), QKeySequence::SelectAll, QWebEnginePage::SelectAll);
}

EditMenu *EditMenu::install(QMainWindow *window, QWebEnginePage *page)
{
    // The menu bar owns the menu as its parent, since addMenu() does not take ownership.
    auto *menu = new EditMenu(window->menuBar());
    window->menuBar()->addMenu(menu);
    // With the page as context, the connection ends when the page is destroyed, so the captured
    // pointer is not used afterwards.
    connect(menu, &EditMenu::webActionRequested, page, [page](QWebEnginePage::WebAction action) {
        page->triggerAction(action);
    });
    // itemChosen is still unconnected here; the caller connects it through the returned menu.
    return menu;
}

void EditMenu::addItem(const QString &id, const QString &text, const QKeySequence &keys)
{
    QAction *action = addAction(text);
    action->setObjectName(id);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT itemChosen(id); });
}

void EditMenu::addWebAction(const QString &text, const QKeySequence &keys, QWebEnginePage::WebAction webAction)
{
    QAction *action = addAction(text);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, webAction] { Q_EMIT webActionRequested(webAction); });
}

} // namespace folio
