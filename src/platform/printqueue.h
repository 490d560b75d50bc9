#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace folio {

/// How a queued document is printed: the choices of the system print dialog
/// that the document itself does not carry (its pages, paper and
/// orientation are already laid out in it).
struct PrintJobSettings {
    /// The print system's name of the printer, as the print dialog listed it
    /// ("queue" or "queue/instance").
    QString printerName;
    QString title;
    int copies = 1;
    bool collate = true;
    enum class Sides { OneSided, LongEdge, ShortEdge, PrinterDefault };
    Sides sides = Sides::PrinterDefault;
    bool grayscale = false;
    /// The paper's name for the print system (a size key such as "A4"), or
    /// empty to leave the printer's paper.
    QString media;
};

/// Hands a PDF document to the system's print queue as one job. Blocks until
/// the print system holds the whole document: call it off the window's
/// thread. Gives the print system's own message on failure, and then leaves
/// no job behind.
[[nodiscard]] std::expected<void, QString> submitPdfJob(const PrintJobSettings &settings, const QByteArray &pdf);

} // namespace folio
