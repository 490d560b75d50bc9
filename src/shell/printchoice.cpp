/*
 * Copies the settings of a configured QPrinter into plain values, so that rendering and queueing
 * can go on without the printer object.
 */
#include "shell/printchoice.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPrinter>

namespace folio {

namespace {

PrintJobSettings::Sides sidesOf(QPrinter::DuplexMode duplex)
{
    switch (duplex) {
    case QPrinter::DuplexNone: return PrintJobSettings::Sides::OneSided;
    case QPrinter::DuplexLongSide: return PrintJobSettings::Sides::LongEdge;
    case QPrinter::DuplexShortSide: return PrintJobSettings::Sides::ShortEdge;
    // Automatic duplex names no edge, so it falls through to the printer's default.
    case QPrinter::DuplexAuto: break;
    }
    return PrintJobSettings::Sides::PrinterDefault;
}

} // namespace

PrintChoice printChoiceOf(const QPrinter &printer, const QString &title)
{
    PrintChoice choice;
    const QPageLayout chosen = printer.pageLayout();
    choice.layout = QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF());
    if (printer.printRange() == QPrinter::PageRange)
        choice.pages = printer.pageRanges();
    // Made absolute now, so a later change of working directory cannot move the output.
    if (!printer.outputFileName().isEmpty())
        choice.pdfFile = QFileInfo(printer.outputFileName()).absoluteFilePath();

    choice.job.printerName = printer.printerName();
    // A document name already set on the printer wins over the caller's title.
    choice.job.title = printer.docName().isEmpty() ? title : printer.docName();
    choice.job.copies = printer.copyCount();
    choice.job.collate = printer.collateCopies();
    choice.job.sides = sidesOf(printer.duplex());
    choice.job.grayscale = printer.colorMode() == QPrinter::GrayScale;
    // Standard sizes have a fixed key, such as "A4"; for a custom size the media field keeps its
    // initial value.
    if (chosen.pageSize().id() != QPageSize::Custom)
        choice.job.media = chosen.pageSize().key();
    return choice;
}

} // namespace folio
