#include "platform/shortcutfile.h"

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

// A value of the Desktop Entry format: these four are the only characters a
// value cannot hold as they are.
QString escapeValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += u"\\\\"_s;
            break;
        case u'\n':
            out += u"\\n"_s;
            break;
        case u'\t':
            out += u"\\t"_s;
            break;
        case u'\r':
            out += u"\\r"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of Exec=: inside double quotes, `"` `` ` `` `$` `\` take a
// backslash; the whole is then a value (backslashes doubled again), and "%"
// would start a field code.
QString execArgument(const QString &argument)
{
    QString quoted = u"\""_s;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return escapeValue(quoted).replace(u'%', u"%%"_s);
}

} // namespace

QByteArray shortcutFileContent(const QString &programPath, const QString &link, const QString &title)
{
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name="_s
                         + escapeValue(title) + u"\nExec="_s + execArgument(programPath) + u' ' + link
                         + u"\nIcon="_s + kAppIconName.toString() + u"\nTerminal=false\n"_s;
    return text.toUtf8();
}

} // namespace folio
