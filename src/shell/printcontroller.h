#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QPrinter;
class QWebEngineView;

namespace folio {

/// Answers the page's print requests for one web view: the print dialog,
/// then the engine prints the page to the chosen printer. One print at a
/// time; the printer lives until the engine says it has finished with it.
class PrintController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintController)

public:
    explicit PrintController(QWebEngineView *view);
    ~PrintController() override;

    void handlePrintRequested();

private:
    void handlePrintFinished(bool success);
    /// Test builds print to the PDF file FOLIO_TEST_PRINT_TO names instead of
    /// asking; empty otherwise.
    static QString presetPdfFile();

    QPointer<QWebEngineView> m_view;
    std::unique_ptr<QPrinter> m_printer;
    bool m_busy = false;
};

} // namespace folio
