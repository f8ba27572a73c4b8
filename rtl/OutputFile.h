// A file written from its start and put in place of its path only once all
// of it is written and synced, so that a failure leaves an existing file as
// it was: the bytes go to a temporary file beside the target, which a rename
// then puts in its place (QSaveFile's way, with our error classes).
#pragma once

#include "base/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace rtl {

class OutputFile {
public:
    // Opens a temporary file beside `path` (absolute, or relative to the current
    // folder). A link is followed to its last target, which is then what gets
    // replaced; the link stays. Where the folder refuses a temporary file (EACCES)
    // the file itself is truncated and written in place: a failure part-way then
    // leaves it partial, and is reported. EFCreateError
    // "ファイル "<path>" を作成できません。<reason>" when `path` is empty, a folder or
    // a file that may not be written, or neither file can be made.
    explicit OutputFile(const std::string& path);
    // Discards the temporary file unless commit() put it in place. Never throws.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends `bytes`: the whole blocks of a large aligned buffer past the page
    // cache (rtl/DirectWrite.h), the rest through it. EWriteError
    // "ファイル "<path>" に書き込めません。<reason>" on failure.
    void write(std::span<const std::byte> bytes);
    // Syncs what was written and puts it in place of the path; called once, after
    // the last write. EWriteError on failure, the temporary file then removed
    // and the target untouched.
    void commit();

private:
    [[noreturn]] void failWrite(int error) const;

    std::string path_;      // as given, for messages
    std::string target_;    // the file to replace: `path` with its links followed
    std::string temporary_; // the named temporary file; empty when it has no name yet
    base::FileDescriptor fd_;
    std::uint64_t written_ = 0;
    bool inPlace_ = false;
    bool done_ = false;
};

} // namespace rtl
