#pragma once

// CCategoryWalker: pages through every item below a category (view all) in
// walk order: for each node first its own items in order (only when its item
// page has been read), then the subtree of each child in order (only children
// already read). The walk never goes deeper than MaxDepth nodes (the start
// node and seven levels below it).
//
// Positions count items from 0 in walk order; the position is that of the
// item returned last (-1 before the first).

#include <vector>

#include "viewer/model/catalogue.h"

namespace orv::viewer {

class CCategoryWalker {
public:
    static constexpr int MaxDepth = 8;

    // The list the pseudo-root (the whole catalogue) walks; shared, never
    // freed here.
    void SetTopLevel(CCategoryArray* topLevel);
    // Restarts the walk at a node; none walks the whole catalogue.
    void Reset(CCategory* start);
    // The next or previous item in walk order; none past either end.
    CItemRecord* Next();
    CItemRecord* Prev();
    // Positions the walker so that Next returns the item at `position`.
    void SeekTo(int position);
    // The item at `position`; none past the end.
    CItemRecord* ItemAt(int position);
    int Position() const { return position_; }

private:
    struct Frame {
        CCategory* node;
        int item;   // index of the item returned last in this node, -1 none
        int child;  // index of the child being walked, -1 while in the node's own items
    };
    void restart();
    bool enterLast(CCategory* node);
    static int itemCountOf(const CCategory* node);
    static int childCountOf(const CCategory* node);
    static CCategory* childOf(const CCategory* node, int index);

    CCategory pseudoRoot_;
    CCategory* start_ = nullptr;
    std::vector<Frame> stack_;
    int position_ = -1;
    bool ended_ = false;
};

}  // namespace orv::viewer
