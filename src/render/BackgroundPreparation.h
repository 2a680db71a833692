#pragma once

// Preparation of large scenes off the drawing thread: new meshes packed and groups merged on a few
// threads of their own, and what they finish put up in bounded steps between frames.

#include "render/GpuCache.h"
#include "render/MergedMeshes.h"

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace render {

constexpr int kChunkIndices = 3 * 24000;  // triangles per merged draw call, about

class BackgroundPreparation {
public:
    BackgroundPreparation() = default;
    ~BackgroundPreparation();

    BackgroundPreparation(const BackgroundPreparation&) = delete;
    BackgroundPreparation& operator=(const BackgroundPreparation&) = delete;

    // Packs and uploads the geometries now.
    static void uploadNow(const std::vector<scene::GeometryPtr>& fresh, GpuCache& cache, FrameStats& stats);
    // Packs them on other threads; they count as in preparation until their page is up.
    void startPacking(std::vector<scene::GeometryPtr> fresh);
    bool inPreparation(const scene::Geometry* geometry) const { return inPreparation_.contains(geometry); }
    // Merges the members of group `key` on another thread; `keep` holds their meshes meanwhile.
    void startMerging(std::size_t key, GroupIdentity id, std::vector<MergeMember> members,
                      std::vector<std::shared_ptr<const PackedMesh>> keep);
    // A merge of `key` is under way or waits to go up.
    bool mergePending(std::size_t key) const;
    // Members of groups that wait to be handed to the threads (by a later frame): they count in
    // the work left, so that the progress does not go back as they are handed over.
    void expectMerging(std::size_t members);

    // Takes up what the threads have finished; with `all`, waits for every job first.
    void collect(bool all);
    // Uploads prepared pages and merged meshes, about `budget` bytes of them (at least one step);
    // the merged ones show once the last of them is up.
    void upload(std::size_t budget, GpuCache& cache, FrameStats& stats);

    bool busy() const;
    // How far the work under way got, 0..1: the meshes packed and up make the first half, the
    // members of the groups merged and up (of those under way and those expected) the second; 1
    // with none under way.
    double progress() const;
    bool meshesBusy() const { return !packJobs_.empty() || !pagesToUpload_.empty(); }
    bool groupsBusy() const { return !mergeJobs_.empty() || !groupUploads_.empty(); }
    // Some of it is ready to be taken up (cheap to ask).
    bool ready() const;
    // For a renderer going away: the jobs under way give up, and any job started later does
    // nothing; what they bring is nothing.
    void cancel() { *cancelled_ = true; }

private:
    struct MergeJob {
        GroupIdentity id;
        std::size_t members = 0;
        std::future<MergedMesh> mesh;
    };
    // A merged mesh waiting for its frame to go up.
    struct GroupUpload {
        std::size_t key = 0;
        std::size_t members = 0;
        GroupIdentity id;
        MergedMesh mesh;
        std::size_t bytes() const { return (mesh.vertices.size() + mesh.indices.size()) * 4; }
    };

    // Geometries in a pack job or in a page not yet uploaded are in `inPreparation_`; the jobs
    // hold them alive.
    std::vector<std::future<std::vector<PackedPage>>> packJobs_;
    std::deque<PackedPage> pagesToUpload_;
    std::unordered_set<const scene::Geometry*> inPreparation_;
    std::unordered_map<std::size_t, MergeJob> mergeJobs_;  // by look and part
    std::deque<GroupUpload> groupUploads_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // Of the work since the preparation was last idle: work that starts when it is idle counts
    // from zero.
    void countFromIdle();
    std::size_t geometriesToPack_ = 0, geometriesUp_ = 0;
    std::size_t membersToMerge_ = 0, membersUp_ = 0, membersExpected_ = 0;
};

}  // namespace render
