// Store and Fetch: the two operations behind both workflows, written once
// with the boxes as arguments. Both always leave the query closed.
#pragma once

#include <functional>

class QLineEdit;

namespace fd {
class TFDQuery;
class TField;
} // namespace fd

namespace db {

// What a workflow does with the fetched row's BLOB field.
using BlobUse = std::function<void(const fd::TField& tsblob)>;

// Stores the file named in `pathBox` under the key in `keyBox` and shows
// "登録しました". The key conversion and the file's opening come before
// anything is sent: a bad key (EConvertError) or a file that cannot be opened
// (EFOpenError) fails without opening the connection. A large file is read
// while the insert runs; a read failure then (EFOpenError) stores nothing.
void store(fd::TFDQuery& query, const QLineEdit& keyBox, const QLineEdit& pathBox);

// How the BLOB reaches `use`: read with the row, or left with the client
// until the field is read (for a use that streams it to a file).
enum class BlobRead { WithRow, OnDemand };

// Fetches the row for the key in `keyBox`. On a hit, rewrites the box with
// the row's key and hands the tsblob field to `use`; on a miss does nothing.
void fetch(fd::TFDQuery& query, QLineEdit& keyBox, const BlobUse& use,
           BlobRead read = BlobRead::WithRow);

} // namespace db
