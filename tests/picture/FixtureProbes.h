// What a fixture of ours must show, written beside it as NAME.probes for the
// producer test: boxes of mean colour, of some ink, of none; and the
// writing of a fixture's files.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QString>

namespace fixtures {

class Probes {
public:
    void mean(QRect r, QColor c, const char* what) { add(r, "mean", c.rgb() & 0xFFFFFF, what); }
    void ink(QRect r, const char* what) { add(r, "ink", 0, what); }
    void blank(QRect r, const char* what) { add(r, "blank", 0xFFFFFF, what); }
    bool write(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("# x y w h kind colour what (pixels of the picture at 96 dpi)\n" + text_);
        return true;
    }

private:
    void add(QRect r, const char* kind, QRgb c, const char* what) {
        text_ += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height())
                     .arg(QLatin1String(kind))
                     .arg(QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper())
                     .arg(QLatin1String(what))
                     .toUtf8();
    }
    QByteArray text_;
};

// Writes `bytes` as `name` in `dir`.
inline bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) > 0;
}

// Writes `bytes` as NAME.emf and `p` as NAME.probes in `dir`.
inline bool writeFixture(const QDir& dir, const QString& name, const QByteArray& bytes,
                         const Probes& p) {
    return writeFile(dir, name + QStringLiteral(".emf"), bytes) &&
           p.write(dir.filePath(name + QStringLiteral(".probes")));
}

} // namespace fixtures
