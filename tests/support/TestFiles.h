// Small file helpers for tests: write and read whole files, and a byte
// pattern that no length field can silently cut (no runs, every byte value).
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// Writes `content` to `path` (replacing it) and returns the path.
QString writeFile(const QString& path, const QByteArray& content);
// The whole file, or an empty array when it cannot be read.
QByteArray readFile(const QString& path);
// `size` bytes of a repeating but non-trivial pattern.
QByteArray bytePattern(int size);

} // namespace testsupport
