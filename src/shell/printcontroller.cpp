#include "shell/printcontroller.h"

#include "base/buildsettings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineView>

namespace folio {

PrintController::PrintController(QWebEngineView *view) : QObject(view), m_view(view)
{
    connect(view, &QWebEngineView::printRequested, this, &PrintController::handlePrintRequested);
    connect(view, &QWebEngineView::printFinished, this, &PrintController::handlePrintFinished);
}

PrintController::~PrintController() = default;

QString PrintController::presetPdfFile()
{
#if FOLIO_TEST_BUILD
    return qEnvironmentVariable("FOLIO_TEST_PRINT_TO");
#else
    return {};
#endif
}

void PrintController::handlePrintRequested()
{
    if (m_busy)
        return;
    m_busy = true;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The page's print styles set a zero page margin and place the sheets
    // themselves.
    m_printer->setFullPage(true);
    m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    const QString pdfFile = presetPdfFile();
    if (!pdfFile.isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(pdfFile);
        m_view->print(m_printer.get());
        return;
    }
    // Shown from the event loop, like the file dialogs, rather than inside
    // the engine's signal.
    QPointer<PrintController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_view)
            return;
        QPrintDialog dialog(self->m_printer.get(), self->m_view);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        if (!self)
            return;
        if (accepted && self->m_view) {
            self->m_view->print(self->m_printer.get());
        } else {
            self->m_printer.reset();
            self->m_busy = false;
        }
    });
}

void PrintController::handlePrintFinished(bool success)
{
    Q_UNUSED(success)
    m_printer.reset();
    m_busy = false;
}

} // namespace folio
