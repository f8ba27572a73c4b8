// A model of what a disk keeps through a power cut, fed with the stand-in's
// write log: every file's synced bytes and the writes since, every folder's
// synced entries and the changes since. A cut keeps what was synced and, of
// the rest, all, none or some: writes torn at a sector size, entries created
// or removed since their folder's last sync either there or not.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace powercut {

// One recorded change (standin/hooks/WriteLog.h), with its path absolute.
struct Change {
    int op = 0; // standin::hooks::WriteOp
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::string data;
};

// How a cut treats what was not synced.
struct Cut {
    enum class Kept { Synced, All, Some };
    Kept bytes = Kept::Synced;
    Kept entries = Kept::Synced;
    std::uint64_t sector = 512; // bytes Some: the unit a write is kept or lost in
    unsigned seed = 0;          // what Some keeps
};

// Files and folders below a root, by relative path.
struct Tree {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    bool operator==(const Tree&) const = default;
};

// Reads everything below `root` (files named "*-shm" left out: SQLite's shared
// memory is rebuilt, never kept).
Tree readTree(const std::string& root);
// Creates `tree` below `root`, an empty folder.
void writeTree(const Tree& tree, const std::string& root);

class DiskModel {
public:
    // `root`'s content as durable as it gets: the state a journey starts from.
    DiskModel(std::string root, const Tree& start);

    // Applies a change; one outside the root, or on a path the model does not
    // hold (a removed file's descriptor), is ignored. Returns false for an
    // operation it does not know.
    bool apply(const Change& change);

    // What a cut now leaves below the root.
    Tree afterCut(const Cut& cut) const;

private:
    struct Pending {
        bool truncate = false;
        std::uint64_t offset = 0; // or the new size
        std::string data;
    };
    struct Node {
        bool folder = false;
        std::string synced, current;
        std::vector<Pending> pending;
        std::map<std::string, int> syncedEntries, currentEntries; // folders
    };
    // The node at a relative path in the current tree, or -1.
    int find(const std::string& relative) const;
    // The folder holding `relative` and the last name, or -1.
    std::pair<int, std::string> parentOf(const std::string& relative) const;
    int add(bool folder, const std::string& relative);

    std::string root_;
    std::vector<Node> nodes_;
};

} // namespace powercut
