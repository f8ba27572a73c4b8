// The device context a metafile plays into: the current state, the stack
// that SaveDC fills, and the object table. The table never grows past the
// handle count of the file's header, and grows only as objects are created,
// so a large index from a small file costs nothing it does not hold.
#pragma once

#include "picture/metafile/MetafileState.h"

#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

namespace picture::metafile {

class DeviceContext {
public:
    // `handles`: the header's count of object slots.
    explicit DeviceContext(std::size_t handles) : handles_(handles) {}

    DcState state;

    // Pushes a copy of the state.
    void save() { saved_.push_back(state); }
    // `relative` < 0 pops that many states and restores the last popped;
    // > 0 restores the state saved at that depth (1 is the first) and drops
    // it and the later ones. An out-of-range level changes nothing.
    void restore(std::int64_t relative);

    // Stores `object` in slot `index`, replacing what was there; an index at
    // or past the handle count is ignored.
    void put(std::uint32_t index, GdiObject object);
    // The lowest free slot, where a placeable metafile puts its next object;
    // none when all slots are taken. Amortised constant time, so a file of
    // many creations plays in time linear in its records.
    std::optional<std::uint32_t> freeSlot();
    // Makes a pen, brush or font current, or clips to a region (taken as
    // device units). An empty or unknown slot, a palette, changes nothing.
    void select(std::uint32_t index);
    // The stock objects, by number without the high bit (WHITE_BRUSH 0 ...
    // DC_PEN 19); fonts and palettes change nothing.
    void selectStock(std::uint32_t stock);
    void erase(std::uint32_t index);
    const GdiObject* object(std::uint32_t index) const;

private:
    std::size_t handles_;
    std::vector<GdiObject> objects_;
    std::vector<DcState> saved_;
    // Slots below objects_.size() freed by erase; may hold stale entries,
    // dropped when they come up taken.
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> freed_;
};

// Sets the layout (SetLayout): LAYOUT_RTL mirrors the device across the
// picture, LAYOUT_BITMAPORIENTATIONPRESERVED keeps bitmaps unmirrored in it;
// other bits are ignored.
void setLayout(DcState& state, std::uint32_t layout);

// Sets the clip region in device units; an empty optional removes it. For
// a state without meta region (WMF has none); enhanced metafiles set theirs
// through their clipping records, which combine it with the meta region.
void setClip(DcState& state, std::optional<ClipArea> area);

} // namespace picture::metafile
