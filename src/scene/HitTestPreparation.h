#pragma once

// Makes the hit-test indexes of a scene's large subtrees (a model of a hundred thousand elements)
// ahead of the first hit test: a click on the model then finds its index made, rather than
// making it while the window waits.

#include "scene/Node.h"

#include <cstddef>
#include <vector>

namespace scene {

class HitTestPreparation {
public:
    // Starts over from `root`, dropping what was under way.
    void start(const NodePtr& root);
    // Walks at most `nodes` more nodes of the scene, on the thread that owns it; true once every
    // index is made or being made on a background thread.
    bool step(std::size_t nodes);
    bool underway() const { return !work_.empty(); }

private:
    std::vector<NodePtr> work_;  // nodes yet to look at, the next last
};

}  // namespace scene
