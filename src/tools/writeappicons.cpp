// Writes the program's icon into an icon theme tree for installation:
// <folder>/hicolor/scalable/apps/<name>.svg and one PNG per fixed size.

#include "shell/appicon.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cstdio>

namespace {

// The hicolor theme's usual application sizes.
constexpr std::array kSizes{16, 24, 32, 48, 64, 128, 256};

// Succeeds only when all bytes were taken and flushed; QFile buffers, so a full disk may show only
// at the flush.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // argv[0] counts too, so 3 means two arguments. Wrong usage exits with 2, a failed write with
    // 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <icon name>\n", argv[0]);
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/");
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString scalable = theme + QStringLiteral("scalable/apps");
    if (!QDir().mkpath(scalable) || !writeFile(scalable + u'/' + name + QStringLiteral(".svg"), folio::appIconSvg())) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(scalable));
        return 1;
    }
    // The first failure ends the run and leaves the files written so far in place.
    for (const int size : kSizes) {
        // arg() replaces both places of %1, so 48 gives "48x48/apps".
        const QString folder = theme + QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        // The folder must exist first, since saving an image does not create it.
        if (!QDir().mkpath(folder) || !folio::appIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
