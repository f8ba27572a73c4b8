// The registry of live handles and the parent-child ownership between them.
#include "standin/client/Handles.h"

#include "standin/client/Statement.h"
#include "standin/storage/Session.h"

#include "base/Secret.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace standin::client {

namespace {

// Created on first use and never destroyed: a client's own exit handlers (atexit, static
// destructors) may free handles after this library's static destructors have run, and
// must still find the registry intact. Reachable from here to the end, so not a leak.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const Handle*> live;
};
Registry& registry() {
    static Registry* const r = new Registry;
    return *r;
}

} // namespace

SessionHandle::~SessionHandle() {
    base::wipe(password);
}

StmtHandle::StmtHandle(Handle* p, std::unique_ptr<Statement> s)
    : Handle(Kind::Stmt, p), statement(std::move(s)) {}
StmtHandle::~StmtHandle() = default;

const std::string& StmtHandle::keepName(const std::string& name) {
    return *columnNames.insert(name).first;
}

Handle* adopt(std::unique_ptr<Handle> h) {
    std::lock_guard lock(registry().mutex);
    Handle* raw = h.get();
    if (raw->parent)
        raw->parent->children.push_back(raw);
    registry().live.insert(raw);
    return h.release();
}

void destroy(Handle* h) noexcept {
    {
        std::lock_guard lock(registry().mutex);
        if (!registry().live.count(h))
            return;
    }
    // Children go first, newest first, so statements close before their session.
    while (!h->children.empty())
        destroy(h->children.back());
    {
        std::lock_guard lock(registry().mutex);
        registry().live.erase(h);
        if (h->parent) {
            auto& siblings = h->parent->children;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
        }
    }
    delete h;
}

Handle* find(const void* p, Kind k) noexcept {
    if (!p)
        return nullptr;
    std::lock_guard lock(registry().mutex);
    const auto* h = static_cast<const Handle*>(p);
    if (!registry().live.count(h) || h->kind != k)
        return nullptr;
    return const_cast<Handle*>(h);
}

void giveUserMemory(Handle* h, std::size_t size, void** out) {
    if (!out)
        return;
    if (size == 0) {
        *out = nullptr;
        return;
    }
    h->userMemory = std::make_unique<std::byte[]>(size);
    *out = h->userMemory.get();
}

} // namespace standin::client
