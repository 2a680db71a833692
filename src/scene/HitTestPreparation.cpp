/*
 * Walks the scene depth-first in bounded steps, skipping hidden subtrees and handing each subtree
 * that wants an index to SubtreeIndex::prepareSome, then looking at the nested subtrees it
 * returns.
 */
#include "scene/HitTestPreparation.h"

#include "scene/SubtreeIndex.h"

namespace scene {

void HitTestPreparation::start(const NodePtr& root)
{
    work_.clear();
    if (root)
        work_.push_back(root);
}

bool HitTestPreparation::step(std::size_t nodes)
{
    while (!work_.empty() && nodes > 0) {
        const NodePtr node = work_.back();
        // Hidden subtrees are never hit: their indexes wait until they are shown.
        if (node->hidden) {
            work_.pop_back();
            --nodes;
            continue;
        }
        if (SubtreeIndex::wanted(*node)) {
            std::vector<NodePtr> nested;
            // Budget spent inside the index walk: the node stays on top of work_ and resumes on
            // the next step.
            if (!SubtreeIndex::of(*node).prepareSome(node, nodes, nested))
                return false;
            work_.pop_back();
            // Reversed, so the first nested subtree is looked at next.
            work_.insert(work_.end(), nested.rbegin(), nested.rend());
            continue;
        }
        work_.pop_back();
        --nodes;
        for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
            work_.push_back(*it);
    }
    return work_.empty();
}

}  // namespace scene
