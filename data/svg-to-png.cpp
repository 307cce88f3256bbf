// Build-time tool: renders the scalable icon as the PNG of each size a
// desktop asks for, so that every size is drawn from the one source. An
// output ending in .ico collects every size given for it into one Windows
// icon file.
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

// One image of an .ico: PNG at 256 pixels, as Windows keeps it; below that a
// 32-bit bitmap with its transparency mask, which every reader of icons takes.
QByteArray icoEntry(const QImage &image)
{
    QByteArray data;
    if (image.width() >= 256) {
        QBuffer png(&data);
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        return data;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int n = argb.width();
    const int maskStride = (n + 31) / 32 * 4;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // BITMAPINFOHEADER; the height counts the colour rows and the mask's.
    out << quint32(40) << qint32(n) << qint32(2 * n) << quint16(1) << quint16(32) << quint32(0)
        << quint32(n * n * 4 + n * maskStride) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = n - 1; y >= 0; --y) // bottom row first
        for (int x = 0; x < n; ++x)
            out << quint32(argb.pixel(x, y));
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < n; ++x)
            if (qAlpha(argb.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.writeRawData(row.constData(), row.size());
    }
    return data;
}

bool writeIco(const QString &path, const QList<QImage> &images)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size()); // ICONDIR: an icon
    QList<QByteArray> entries;
    quint32 offset = 6 + 16 * images.size();
    for (const QImage &image : images) {
        entries.append(icoEntry(image));
        const quint8 side = image.width() >= 256 ? 0 : quint8(image.width()); // 0 stands for 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(entries.last().size()) << offset;
        offset += entries.last().size();
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    QFile ico(path);
    return ico.open(QIODevice::WriteOnly) && ico.write(file) == file.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4 || argc % 2) {
        std::fprintf(stderr, "usage: %s icon.svg size out.png|out.ico [size out ...]\n", argv[0]);
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QMap<QString, QList<QImage>> icos;
    for (int i = 2; i < argc; i += 2) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "%s: bad size %s\n", argv[0], argv[i]);
            return 2;
        }
        QImage png(size, size, QImage::Format_ARGB32_Premultiplied);
        png.fill(Qt::transparent);
        QPainter painter(&png);
        svg.render(&painter);
        painter.end();
        const QString out = QString::fromLocal8Bit(argv[i + 1]);
        if (out.endsWith(QLatin1String(".ico"))) {
            if (size > 256) {
                std::fprintf(stderr, "%s: an icon holds at most 256 pixels, not %s\n", argv[0], argv[i]);
                return 2;
            }
            icos[out].append(png);
            continue;
        }
        if (!png.save(out, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
            return 1;
        }
    }
    for (auto ico = icos.cbegin(); ico != icos.cend(); ++ico)
        if (!writeIco(ico.key(), ico.value())) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(ico.key()));
            return 1;
        }
    return 0;
}
