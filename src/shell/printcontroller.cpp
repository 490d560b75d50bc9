/*
 * Takes one print at a time from the page's request to a PDF file or a printer job. A request sets
 * m_busy, settings come from the dialog or a test preset, the engine renders the page to PDF, and
 * the bytes are written to a file or submitted on a worker thread. finish() then clears m_busy and
 * answers the command held in m_answer, if there is one. printPage() enters the same path by
 * running window.print() in the page.
 */
#include "shell/printcontroller.h"

#include "base/atomicwrite.h"
#include "base/buildsettings.h"
#include "base/oserror.h"
#include "platform/printqueue.h"
#include "shell/printchoice.h"

#include <QFile>
#include <QJsonValue>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <utility>

namespace folio {

using namespace Qt::Literals::StringLiterals;

PrintController::PrintController(QWebEngineView *view) : QObject(view), m_view(view)
{
    connect(view, &QWebEngineView::printRequested, this, &PrintController::handlePrintRequested);
}

PrintController::~PrintController()
{
    // Destroying a QThread that is still running aborts the process, and the worker is a child of
    // this object, so it is waited for first.
    if (m_worker)
        m_worker->wait();
}

PrintController::Preset PrintController::preset()
{
#if FOLIO_TEST_BUILD
    // The copy count reads as 0 when the variable is unset or not a number, and the caller applies
    // only counts above 0.
    return {qEnvironmentVariable("FOLIO_TEST_PRINT_TO"), qEnvironmentVariable("FOLIO_TEST_PRINTER"),
            qEnvironmentVariable("FOLIO_TEST_PRINT_PAGES"), qEnvironmentVariableIntValue("FOLIO_TEST_PRINT_COPIES")};
#else
    return {};
#endif
}

void PrintController::handlePrintRequested()
{
    // A request that arrives during a print is dropped, not queued.
    if (m_busy || !m_view)
        return;
    m_busy = true;
    // Shared because the dialog's timer callback needs the printer after this method has returned.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // The page's print styles set a zero page margin and place the sheets
    // themselves.
    printer->setFullPage(true);
    // Full page mode has to be on already, since the standard mode can refuse margins below the
    // printer's minimum.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    if (const Preset chosen = preset(); !chosen.pdfFile.isEmpty() || !chosen.printer.isEmpty()) {
        // As if "Print to file" or that printer had been chosen in the dialog.
        if (chosen.pdfFile.isEmpty()) {
            printer->setPrinterName(chosen.printer);
        } else {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(chosen.pdfFile);
        }
        if (!chosen.pages.isEmpty()) {
            // printChoiceOf() reads the ranges only in this mode. With "2-4", pages 2, 3 and 4 are
            // rendered.
            printer->setPrintRange(QPrinter::PageRange);
            printer->setPageRanges(QPageRanges::fromString(chosen.pages));
        }
        if (chosen.copies > 0)
            printer->setCopyCount(chosen.copies);
        print(printChoiceOf(*printer, m_view->title()));
        return;
    }
    // Shown from the event loop, like the file dialogs, rather than inside
    // the engine's signal.
    QPointer<PrintController> self(this);
    QTimer::singleShot(0, this, [self, printer] {
        if (!self || !self->m_view)
            return;
        QPrintDialog dialog(printer.get(), self->m_view);
        // exec() runs a nested event loop in which the controller may be destroyed, hence the
        // second test of self before its members are used.
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (!self)
            return;
        // A cancelled dialog ends without a failure text, so a waiting command gets null, just as
        // after a successful print.
        if (accepted && self->m_view)
            self->print(printChoiceOf(*printer, self->m_view->title()));
        else
            self->finish();
    });
}

void PrintController::printPage(const CommandResponder &respond)
{
    // m_busy covers prints the page began itself; m_answer covers a command whose script has not
    // yet led to a print request.
    if (m_busy || m_answer)
        return respond(std::unexpected(u"The notebook is already being printed."_s));
    m_answer = respond;
    QPointer<PrintController> self(this);
    m_view->page()->runJavaScript(u"window.print()"_s, [self](const QVariant &) {
        // The engine asks for the print dialog while the script runs; when it
        // did not, there is no print to wait for.
        if (self && !self->m_busy && self->m_answer)
            std::exchange(self->m_answer, {})(QJsonValue(QJsonValue::Null));
    });
}

void PrintController::print(const PrintChoice &choice)
{
    // Rendered once, as vectors and the pictures' own images, rather than
    // every sheet again as an image at the printer's resolution.
    QPointer<PrintController> self(this);
    // Rendering is asynchronous, so m_busy stays set until the callback runs. The choice is
    // captured by copy to last that long.
    m_view->page()->printToPdf(
        [self, choice](const QByteArray &pdf) {
            if (self)
                self->handlePdfReady(choice, pdf);
        },
        choice.layout, choice.pages);
}

void PrintController::handlePdfReady(const PrintChoice &choice, const QByteArray &pdf)
{
    // The engine reports a failed rendering as an empty array.
    if (pdf.isEmpty())
        return finish(u"The pages could not be rendered for printing."_s);
    if (!choice.pdfFile.isEmpty()) {
        // A file is written here without a worker, and the job settings, such as copies, are not
        // used for it.
        const auto written = replaceFile(QFile::encodeName(choice.pdfFile), pdf);
        return finish(written ? QString() : u"The printed file could not be written: %1."_s.arg(osError(written.error())));
    }
    // Shared by the worker, which writes it, and the finished handler, which reads it only after
    // the worker has ended, so it needs no lock.
    auto outcome = std::make_shared<std::expected<void, QString>>();
    QThread *worker = QThread::create([settings = choice.job, pdf, outcome] { *outcome = submitPdfJob(settings, pdf); });
    worker->setParent(this);
    m_worker = worker;
    // With this object as context, the handler runs on the controller's thread, and so does the
    // responder. It is connected before start() so that a quick job cannot finish unnoticed.
    connect(worker, &QThread::finished, this, [this, worker, outcome] {
        worker->deleteLater();
        finish(*outcome ? QString() : outcome->error());
    });
    worker->start();
}

void PrintController::finish(const QString &failure)
{
    // Cleared even when no command is waiting, as for a print the page began itself.
    m_busy = false;
    if (!m_answer)
        return;
    // Emptied before the call, so the command is answered once and a responder may start another
    // print straight away.
    const CommandResponder answer = std::exchange(m_answer, {});
    if (failure.isEmpty())
        answer(QJsonValue(QJsonValue::Null));
    else
        answer(std::unexpected(failure));
}

void print_webview(const HostRequest &request, const CommandResponder &respond)
{
    QWebEngineView *view = request.page ? QWebEngineView::forPage(request.page) : nullptr;
    // The constructor makes the view the controller's parent, which is why a search of direct
    // children finds it.
    auto *controller = view ? view->findChild<PrintController *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (controller == nullptr)
        return respond(std::unexpected(u"The window's web view is not available"_s));
    controller->printPage(respond);
}

} // namespace folio
