/*
 * Sends one PDF to CUPS as a job with a single document, over the default server connection.
 * submitPdfJob() looks up the destination, merges its saved options with the dialog's, creates the
 * job, then starts, writes and finishes the document in that order. Once the job exists, a failure
 * in a later step goes through one lambda that cancels it. The destination and the option list
 * have owners that free them on each return path.
 */
#include "platform/printqueue.h"

#include <cups/cups.h>

#include <memory>

namespace folio {

namespace {

using namespace Qt::Literals::StringLiterals;

struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

/// A CUPS option list that frees itself.
class Options {
public:
    Options() = default;
    Options(const Options &) = delete;
    Options &operator=(const Options &) = delete;
    ~Options() { cupsFreeOptions(m_count, m_options); }

    // cupsAddOption() replaces the value of a name already in the list and may move the array, so
    // both the count and the pointer are taken back from it.
    void set(const char *name, const QByteArray &value) { m_count = cupsAddOption(name, value.constData(), m_count, &m_options); }
    int count() const { return m_count; }
    cups_option_t *data() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

// Must run before any further CUPS call, which could replace the last error.
QString lastCupsError(const QString &step)
{
    return u"%1: %2"_s.arg(step, QString::fromUtf8(cupsLastErrorString()));
}

// PrinterDefault, no grayscale and an empty media add nothing, so a value already in `options`
// stays in force for them.
void addJobOptions(const PrintJobSettings &settings, Options &options)
{
    // A count of 0 or less is sent as 1.
    options.set("copies", QByteArray::number(qMax(1, settings.copies)));
    options.set("collate", settings.collate ? "true" : "false");
    switch (settings.sides) {
    case PrintJobSettings::Sides::OneSided: options.set("sides", "one-sided"); break;
    case PrintJobSettings::Sides::LongEdge: options.set("sides", "two-sided-long-edge"); break;
    case PrintJobSettings::Sides::ShortEdge: options.set("sides", "two-sided-short-edge"); break;
    case PrintJobSettings::Sides::PrinterDefault: break;
    }
    if (settings.grayscale)
        options.set("print-color-mode", "monochrome");
    if (!settings.media.isEmpty())
        options.set("media", settings.media.toUtf8());
}

} // namespace

std::expected<void, QString> submitPdfJob(const PrintJobSettings &settings, const QByteArray &pdf)
{
    const QByteArray fullName = settings.printerName.toUtf8();
    const qsizetype slash = fullName.indexOf('/');
    // "office/draft" gives the queue "office" and the instance "draft"; without a slash the whole
    // name is the queue and the instance is passed as null.
    const QByteArray queue = slash < 0 ? fullName : fullName.left(slash);
    const QByteArray instance = slash < 0 ? QByteArray() : fullName.mid(slash + 1);
    const Dest dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        return std::unexpected(u"The printer %1 is not available."_s.arg(settings.printerName));

    // As lp does: the destination's saved options (an instance's, the
    // user's lpoptions) under the dialog's choices.
    Options options;
    for (int i = 0; i < dest->num_options; ++i)
        options.set(dest->options[i].name, dest->options[i].value);
    addJobOptions(settings, options);

    const QByteArray title = settings.title.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, title.constData(), options.count(), options.data());
    if (job == 0)
        return std::unexpected(lastCupsError(u"The print job could not be created"_s));
    const auto cancel = [&](const QString &step) {
        // Taken before the cancel, whose own result would replace the error text.
        QString message = lastCupsError(step);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        return std::unexpected(std::move(message));
    };
    // The last argument marks this document as the job's final one. HTTP_STATUS_CONTINUE means
    // that the server is ready for the data.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, title.constData(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        return cancel(u"The document could not be sent to the printer"_s);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) != HTTP_STATUS_CONTINUE)
        return cancel(u"The document could not be sent to the printer"_s);
    // The IPP success codes run up to this constant, so a job accepted with some attributes
    // ignored or substituted still counts as printed.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return cancel(u"The printer did not accept the document"_s);
    return {};
}

} // namespace folio
