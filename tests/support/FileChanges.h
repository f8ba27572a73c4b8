// What another program may do to a file while we read it, done to a test's
// file at the moment the test chooses (see rtl::InputFile::setReadObserver).
#pragma once

#include <QMetaType>
#include <QString>

namespace testsupport {

enum class FileChange {
    OpenForWriting, // opened for writing and closed, nothing written
    Truncate,       // cut to half its size
    Append,         // grown by a block
    RewriteInPlace, // two blocks overwritten, the size kept
    Replace,        // another file renamed over its path
    Remove,         // unlinked
};

// Does `change` to the file at `path`; false when a call failed.
bool changeFile(const QString& path, FileChange change);

// Dates the file's modification time back a day, as a file written earlier
// has, so that a change shows in it however coarse the clock.
bool backdate(const QString& path);

} // namespace testsupport

Q_DECLARE_METATYPE(testsupport::FileChange)
