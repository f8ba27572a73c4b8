#include "tests/powercuts/DiskModel.h"

#include "standin/hooks/WriteLog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace powercut {

namespace fs = std::filesystem;
using standin::hooks::WriteOp;

Tree readTree(const std::string& root) {
    Tree tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree.folders.insert(relative);
        } else if (entry.is_regular_file() && !relative.ends_with("-shm")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            tree.files[relative] = bytes.str();
        }
    }
    return tree;
}

void writeTree(const Tree& tree, const std::string& root) {
    for (const std::string& folder : tree.folders) // sorted: parents first
        fs::create_directory(fs::path(root) / folder);
    for (const auto& [relative, bytes] : tree.files) {
        std::ofstream out(fs::path(root) / relative, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + relative);
    }
}

DiskModel::DiskModel(std::string root, const Tree& start) : root_(std::move(root)) {
    nodes_.push_back({true, {}, {}, {}, {}, {}});
    for (const std::string& folder : start.folders)
        add(true, folder);
    for (const auto& [relative, bytes] : start.files) {
        Node& file = nodes_[std::size_t(add(false, relative))];
        file.synced = file.current = bytes;
    }
    // Everything the start holds is durable.
    for (Node& node : nodes_)
        node.syncedEntries = node.currentEntries;
}

int DiskModel::find(const std::string& relative) const {
    int at = 0;
    std::size_t from = 0;
    while (from <= relative.size() && !relative.empty()) {
        const std::size_t slash = std::min(relative.find('/', from), relative.size());
        const auto& entries = nodes_[std::size_t(at)].currentEntries;
        const auto it = entries.find(relative.substr(from, slash - from));
        if (it == entries.end())
            return -1;
        at = it->second;
        from = slash + 1;
    }
    return at;
}

std::pair<int, std::string> DiskModel::parentOf(const std::string& relative) const {
    const std::size_t slash = relative.rfind('/');
    if (slash == std::string::npos)
        return {0, relative};
    const int parent = find(relative.substr(0, slash));
    if (parent < 0 || !nodes_[std::size_t(parent)].folder)
        return {-1, {}};
    return {parent, relative.substr(slash + 1)};
}

int DiskModel::add(bool folder, const std::string& relative) {
    const auto [parent, name] = parentOf(relative);
    if (parent < 0)
        return -1;
    nodes_.push_back({});
    nodes_.back().folder = folder;
    const int id = int(nodes_.size() - 1);
    nodes_[std::size_t(parent)].currentEntries[name] = id;
    return id;
}

namespace {

void place(std::string& bytes, std::uint64_t offset, std::string_view data) {
    if (bytes.size() < offset + data.size())
        bytes.resize(offset + data.size(), '\0');
    std::copy(data.begin(), data.end(), bytes.begin() + std::ptrdiff_t(offset));
}

} // namespace

bool DiskModel::apply(const Change& change) {
    const std::string prefix = root_ + "/";
    if (!change.path.starts_with(prefix))
        return true;
    const std::string relative = change.path.substr(prefix.size());
    const int at = find(relative);
    Node* node = at >= 0 ? &nodes_[std::size_t(at)] : nullptr;
    switch (WriteOp(change.op)) {
    case WriteOp::Create:
    case WriteOp::MakeFolder:
        add(WriteOp(change.op) == WriteOp::MakeFolder, relative);
        return true;
    case WriteOp::Write:
        if (node) {
            place(node->current, change.offset, change.data);
            node->pending.push_back({false, change.offset, change.data});
        }
        return true;
    case WriteOp::Truncate:
        if (node) {
            node->current.resize(change.size, '\0');
            node->pending.push_back({true, change.size, {}});
        }
        return true;
    case WriteOp::Sync:
        if (node) {
            node->synced = node->current;
            node->pending.clear();
        }
        return true;
    case WriteOp::SyncFolder:
        if (node)
            node->syncedEntries = node->currentEntries;
        return true;
    case WriteOp::Remove: {
        const auto [parent, name] = parentOf(relative);
        if (parent >= 0)
            nodes_[std::size_t(parent)].currentEntries.erase(name);
        return true;
    }
    }
    return false;
}

Tree DiskModel::afterCut(const Cut& cut) const {
    std::mt19937 random(cut.seed);
    auto coin = [&] { return (random() & 1) != 0; };
    Tree tree;
    auto bytesOf = [&](const Node& node) {
        if (cut.bytes == Cut::Kept::All)
            return node.current;
        std::string bytes = node.synced;
        if (cut.bytes == Cut::Kept::Synced)
            return bytes;
        for (const Pending& p : node.pending) {
            if (p.truncate) {
                if (coin())
                    bytes.resize(p.offset, '\0');
                continue;
            }
            // Each sector the write touches reaches the disk or not.
            for (std::uint64_t at = p.offset, end = p.offset + p.data.size(); at < end;) {
                const std::uint64_t next = std::min(end, (at / cut.sector + 1) * cut.sector);
                if (coin())
                    place(bytes, at, std::string_view(p.data).substr(at - p.offset, next - at));
                at = next;
            }
        }
        return bytes;
    };
    auto walk = [&](auto& self, const Node& folder, const std::string& prefix) -> void {
        std::map<std::string, int> entries = folder.syncedEntries;
        std::set<std::string> names;
        for (const auto& [name, id] : folder.syncedEntries)
            names.insert(name);
        for (const auto& [name, id] : folder.currentEntries)
            names.insert(name);
        for (const std::string& name : names) {
            const auto synced = folder.syncedEntries.find(name);
            const auto current = folder.currentEntries.find(name);
            const int was = synced == folder.syncedEntries.end() ? -1 : synced->second;
            const int is = current == folder.currentEntries.end() ? -1 : current->second;
            if (was == is)
                continue;
            const bool changed =
                cut.entries == Cut::Kept::All || (cut.entries == Cut::Kept::Some && coin());
            const int kept = changed ? is : was;
            if (kept < 0)
                entries.erase(name);
            else
                entries[name] = kept;
        }
        for (const auto& [name, id] : entries) {
            const Node& node = nodes_[std::size_t(id)];
            const std::string relative = prefix + name;
            if (node.folder) {
                tree.folders.insert(relative);
                self(self, node, relative + "/");
            } else {
                tree.files[relative] = bytesOf(node);
            }
        }
    };
    walk(walk, nodes_[0], "");
    return tree;
}

} // namespace powercut
