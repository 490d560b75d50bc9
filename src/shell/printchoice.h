#pragma once

#include "platform/printqueue.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QString>

class QPrinter;

namespace folio {

/// What the system print dialog settled, in the terms of a print that
/// renders the page once to PDF: the layout and pages to render, then
/// either the PDF file to write ("Print to file") or the printer's job.
struct PrintChoice {
    /// The chosen paper and orientation, without margins: the page's print
    /// styles place the sheets themselves.
    QPageLayout layout;
    /// The pages to render; empty for all of them.
    QPageRanges pages;
    /// The absolute path of the PDF file to write; empty when the
    /// document goes to a printer.
    QString pdfFile;
    PrintJobSettings job;
};

[[nodiscard]] PrintChoice printChoiceOf(const QPrinter &printer, const QString &title);

} // namespace folio
