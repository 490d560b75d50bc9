#pragma once

#include "commands/hostrequest.h"

#include <QObject>
#include <QPointer>

class QThread;
class QWebEngineView;

namespace folio {

struct PrintChoice;

/// Answers the page's print requests for one web view: the system print
/// dialog, then the page rendered once to PDF by the engine, which goes to
/// the chosen PDF file or, as one job, to the chosen printer. One print at
/// a time. The page that asked is answered once the print has ended: with
/// nothing when it went out or was cancelled, with a sentence when it failed.
class PrintController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintController)

public:
    explicit PrintController(QWebEngineView *view);
    ~PrintController() override;

    void handlePrintRequested();
    /// Has the page print itself and answers `respond` when that print ends.
    void printPage(const CommandResponder &respond);

private:
    void print(const PrintChoice &choice);
    void handlePdfReady(const PrintChoice &choice, const QByteArray &pdf);
    void finish(const QString &failure = {});
    /// Test builds print without asking: to the PDF file FOLIO_TEST_PRINT_TO
    /// names or else to the printer FOLIO_TEST_PRINTER names, the pages
    /// FOLIO_TEST_PRINT_PAGES lists (else all) in FOLIO_TEST_PRINT_COPIES
    /// copies (else one). All empty otherwise.
    struct Preset {
        QString pdfFile;
        QString printer;
        QString pages;
        int copies = 0;
    };
    static Preset preset();

    QPointer<QWebEngineView> m_view;
    /// Hands the document to the print system; waited for on destruction, so
    /// that a job is never cut off half sent.
    QPointer<QThread> m_worker;
    bool m_busy = false;
    /// The page's request waiting for the end of the print it started.
    CommandResponder m_answer;
};

/// → null once the print the calling page asked for has ended (sent,
/// written or cancelled); a sentence when it failed.
void print_webview(const HostRequest &request, const CommandResponder &respond);

} // namespace folio
