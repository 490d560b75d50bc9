#pragma once

#include <QObject>
#include <QPointer>

class QThread;
class QWebEngineView;

namespace folio {

struct PrintChoice;

/// Answers the page's print requests for one web view: the system print
/// dialog, then the page rendered once to PDF by the engine, which goes to
/// the chosen PDF file or, as one job, to the chosen printer. One print at
/// a time.
class PrintController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintController)

public:
    explicit PrintController(QWebEngineView *view);
    ~PrintController() override;

    void handlePrintRequested();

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
};

} // namespace folio
