/*
 * Walks a category tree depth first with an explicit stack, one frame for each node from the start
 * down to the current one. Next and Prev move the frames and position_ together, so the top frame
 * holds the item returned last and the frames below it record which child was entered. SeekTo
 * steps with them, or restarts when the start is nearer, and ItemAt is SeekTo followed by Next. An
 * empty stack means that no walk has begun.
 */
#include "viewer/model/walker.h"

namespace orv::viewer {

// The count comes from the item array; itemCount only tells whether there is anything to read, so
// an unread page with -1 gives 0.
int CCategoryWalker::itemCountOf(const CCategory* node)
{
    return node->itemCount > 0 ? node->items.GetSize() : 0;
}

int CCategoryWalker::childCountOf(const CCategory* node)
{
    return node->Children() ? node->Children()->GetSize() : 0;
}

CCategory* CCategoryWalker::childOf(const CCategory* node, int index)
{
    return node->Children() ? node->Children()->GetAt(index) : nullptr;
}

// Does not move a walk in progress; Reset starts over on the new list.
void CCategoryWalker::SetTopLevel(CCategoryArray* topLevel)
{
    pseudoRoot_.ShareChildren(topLevel);
}

void CCategoryWalker::Reset(CCategory* start)
{
    start_ = start ? start : &pseudoRoot_;
    restart();
}

void CCategoryWalker::restart()
{
    if (!start_)
        start_ = &pseudoRoot_;
    // Room for the deepest walk, so that references into the stack stay valid.
    stack_.reserve(MaxDepth + 1);
    stack_.assign(1, Frame{start_, -1, -1});
    position_ = -1;
    ended_ = false;
}

CItemRecord* CCategoryWalker::Next()
{
    if (stack_.empty())
        restart();
    if (ended_)
        return nullptr;
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        if (f.child < 0) {
            if (f.item + 1 < itemCountOf(f.node)) {
                ++f.item;
                if (CItemRecord* item = f.node->items.GetAt(f.item)) {
                    ++position_;
                    return item;
                }
                continue;  // an empty slot is passed over
            }
            f.child = 0;
        } else {
            ++f.child;  // back from the subtree of child f.child
        }
        while (f.child < childCountOf(f.node) && !childOf(f.node, f.child))
            ++f.child;
        // The start node is at stack size 1, so with MaxDepth 8 the last push happens at size 7;
        // deeper children are left out.
        if (f.child < childCountOf(f.node) && static_cast<int>(stack_.size()) < MaxDepth) {
            CCategory* child = childOf(f.node, f.child);
            stack_.push_back(Frame{child, -1, -1});
            continue;
        }
        // The start node's frame stays on the stack and ended_ is set, so that later calls return
        // none without moving position_ again. With 10 items position_ goes from 9 to 10 here,
        // once.
        if (stack_.size() == 1) {
            ended_ = true;
            ++position_;  // one past the last item
            return nullptr;
        }
        stack_.pop_back();
    }
    return nullptr;
}

// Enters the subtree of `node` (pushed on the stack) at its last item: the
// last child subtree holding items, else the node's own last item. Pops and
// returns false when the subtree holds none.
bool CCategoryWalker::enterLast(CCategory* node)
{
    stack_.push_back(Frame{node, -1, -1});
    if (static_cast<int>(stack_.size()) < MaxDepth) {
        for (int c = childCountOf(node) - 1; c >= 0; --c) {
            CCategory* child = childOf(node, c);
            if (!child)
                continue;
            // Recorded before going in: when the recursion succeeds, this frame must let Next
            // carry on after child c.
            stack_.back().child = c;
            if (enterLast(child))
                return true;
        }
    }
    Frame& f = stack_.back();
    f.child = -1;
    for (int i = itemCountOf(node) - 1; i >= 0; --i)
        if (node->items.GetAt(i)) {
            f.item = i;
            return true;
        }
    stack_.pop_back();
    return false;
}

CItemRecord* CCategoryWalker::Prev()
{
    if (position_ <= 0) {
        restart();
        return nullptr;
    }
    if (ended_ || stack_.empty()) {
        // Back from the end: walk up to the last item again.
        const int target = position_ - 1;
        // Only the start node's frame is left at the end, so the last item is found by walking
        // again: from position 10 the target is 9.
        restart();
        CItemRecord* item = nullptr;
        while (position_ < target && (item = Next()))
            ;
        return position_ == target ? item : nullptr;
    }
    // The item returned last sits in the top frame's own items.
    {
        Frame& f = stack_.back();
        for (int i = f.item - 1; i >= 0; --i)
            if (CItemRecord* item = f.node->items.GetAt(i)) {
                f.item = i;
                --position_;
                return item;
            }
    }
    while (stack_.size() > 1) {
        // Nothing earlier is left in this node. What precedes it is the nearest earlier sibling
        // subtree that holds items, else the parent's own last item, else the same search one
        // level up.
        stack_.pop_back();
        CCategory* const parentNode = stack_.back().node;
        for (int c = stack_.back().child - 1; c >= 0; --c) {
            CCategory* child = childOf(parentNode, c);
            if (!child)
                continue;
            stack_.back().child = c;
            if (enterLast(child)) {
                Frame& top = stack_.back();
                --position_;
                return top.node->items.GetAt(top.item);
            }
        }
        Frame& p = stack_.back();
        p.child = -1;
        for (int i = itemCountOf(p.node) - 1; i >= 0; --i)
            if (CItemRecord* item = p.node->items.GetAt(i)) {
                p.item = i;
                --position_;
                return item;
            }
    }
    restart();
    return nullptr;
}

void CCategoryWalker::SeekTo(int position)
{
    if (stack_.empty())
        restart();
    if (!ended_ && position == position_ + 1)
        return;
    // Restart when the target is nearer to the start than to the present position. From position
    // 100, target 40 restarts since 40 < 60, while target 60 is reached by 41 steps back.
    if (position <= 0 || ended_ || position < position_ - position)
        restart();
    // Both loops aim at position - 1, because Next then returns the target itself.
    while (position_ < position - 1)
        if (!Next())
            return;
    while (position_ > position - 1)
        if (!Prev())
            return;
}

CItemRecord* CCategoryWalker::ItemAt(int position)
{
    if (position < 0)
        return nullptr;
    SeekTo(position);
    return Next();
}

}  // namespace orv::viewer
