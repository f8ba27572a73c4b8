// LibreOffice's pages cut down to the picture, and PNGs put on white.
#include "PageRenderings.h"

#include "ProducerComparison.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <QtEndian>

#include <exception>

namespace fixtures {

namespace {

QImage onWhite(const QImage& image) {
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter(&result).drawImage(0, 0, image);
    return result;
}

bool savePng(const QImage& image, const QString& path) {
    return image.save(path, "PNG", 0);
}

// A metafile's natural size: ours when we draw it, else (for an enhanced
// metafile we refuse) its frame at 96 dots per inch.
QSize naturalSize(const QString& path) {
    try {
        return producers::renderOurs(path).size();
    } catch (const std::exception&) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray header = file.read(40);
        if (header.size() < 40)
            return {};
        auto at = [&](int i) { return qFromLittleEndian<qint32>(header.constData() + i); };
        return QSize(qRound((at(32) - at(24)) * 96 / 2540.0),
                     qRound((at(36) - at(28)) * 96 / 2540.0));
    }
}

} // namespace

bool flattenPng(const QString& in, const QString& out) {
    return savePng(onWhite(QImage(in)), out);
}

bool cutPage(const QString& page, const QString& file, const QString& out) {
    const QImage image(page);
    const QSize size = naturalSize(file);
    if (image.isNull() || size.isEmpty())
        return false;
    const QRect middle(
        QPoint((image.width() - size.width()) / 2, (image.height() - size.height()) / 2), size);
    return savePng(onWhite(image.copy(middle)), out);
}

} // namespace fixtures
