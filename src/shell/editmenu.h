#pragma once

#include <QMenu>
#include <QWebEnginePage>

class QMainWindow;

namespace folio {

/// The window's Edit menu. Undo and Redo never run the engine's own undo of
/// the focused field: they only announce the request (`itemChosen`, with the
/// name of the host event to emit), since the page undoes across pages itself. Cut, Copy, Paste and Select All act on
/// the web view (`webActionRequested`).
class EditMenu final : public QMenu {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditMenu)

public:
    explicit EditMenu(QWidget *parent = nullptr);

    /// Puts an Edit menu into the window's menu bar, its editing items acting
    /// on `page`.
    static EditMenu *install(QMainWindow *window, QWebEnginePage *page);

Q_SIGNALS:
    void itemChosen(const QString &id);
    void webActionRequested(QWebEnginePage::WebAction action);

private:
    void addItem(const QString &id, const QString &text, const QKeySequence &keys);
    void addWebAction(const QString &text, const QKeySequence &keys, QWebEnginePage::WebAction action);
};

} // namespace folio
