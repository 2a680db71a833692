#include "render/BackgroundPreparation.h"

#include "render/MeshPacking.h"

#include "platform/ThreadPriority.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>

namespace render {

namespace {

// Vertices and indices of the meshes that share one set of buffers: half a frame's upload.
constexpr std::size_t kPageBytes = SceneRenderer::kUploadBytesPerFrame / 2;
// Vertices of the geometries one packing job takes: a few pages' worth.
constexpr std::size_t kPackJobVertices = 100'000;

// Packs the geometries (on several threads when there are many) into pages: a model shown for
// the first time brings thousands of small meshes, and a set of GL objects for each cost more
// than the frame. Reads only what a geometry never changes after it is made (its sources,
// elements and bounds), so it may run on any thread.
std::vector<PackedPage> packPages(const std::vector<scene::GeometryPtr>& fresh, size_t maxParts,
                                  const std::atomic<bool>* cancelled)
{
    std::vector<std::shared_ptr<const PackedMesh>> packed(fresh.size());
    std::vector<scene::Box> bounds(fresh.size());
    auto pack = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && !(cancelled && *cancelled); ++i) {
            packed[i] = std::make_shared<PackedMesh>(packGeometry(*fresh[i]));
            bounds[i] = fresh[i]->localBounds();
        }
    };
    const size_t parts = std::clamp<size_t>(fresh.size() / 1024, 1, maxParts);
    std::vector<std::future<void>> others;
    for (size_t k = 1; k < parts; ++k)
        others.push_back(std::async(std::launch::async | std::launch::deferred,
                                    [&, k] { pack(fresh.size() * k / parts, fresh.size() * (k + 1) / parts); }));
    pack(0, fresh.size() / parts);
    for (std::future<void>& f : others)
        f.get();
    if (cancelled && *cancelled)
        return {};

    std::vector<PackedPage> pages;
    size_t first = 0;
    while (first < fresh.size()) {
        size_t last = first, floats = 0, indices = 0;
        while (last < fresh.size() &&
               (last == first ||
                (floats + indices + packed[last]->vertices.size() + packed[last]->indices.size()) * 4 <= kPageBytes)) {
            floats += packed[last]->vertices.size();
            indices += packed[last]->indices.size();
            ++last;
        }
        PackedPage& page = pages.emplace_back();
        page.vertices.reserve(floats);
        page.indices.reserve(indices);
        for (size_t i = first; i < last; ++i) {
            const PackedMesh& p = *packed[i];
            page.vertices.insert(page.vertices.end(), p.vertices.begin(), p.vertices.end());
            page.indices.insert(page.indices.end(), p.indices.begin(), p.indices.end());
            page.geometries.push_back(fresh[i]);
            page.meshes.push_back(std::move(packed[i]));
            page.bounds.push_back(bounds[i]);
        }
        first = last;
    }
    return pages;
}

// Few threads of their own: a model cut into dozens of parts must not leave the GUI thread a
// small share of the processors while they merge.
QThreadPool& backgroundPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 2));
        return p;
    }();
    return *pool;
}

// Runs `work` on that pool. Unlike std::async's, the future does not wait for the work when it
// is dropped: a renderer going away never waits for a merge it no longer needs.
template <class T, class F>
std::future<T> inBackground(F work)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    backgroundPool().start([promise, work = std::move(work)]() mutable {
        static thread_local const bool below = platform::runBelowGui();
        (void)below;
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}

template <class T>
bool isReady(const std::future<T>& f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

BackgroundPreparation::~BackgroundPreparation()
{
    cancel();
}

void BackgroundPreparation::uploadNow(const std::vector<scene::GeometryPtr>& fresh, GpuCache& cache,
                                      FrameStats& stats)
{
    for (PackedPage& page : packPages(fresh, 4, nullptr))
        cache.uploadPage(page, stats);
}

void BackgroundPreparation::startPacking(std::vector<scene::GeometryPtr> fresh)
{
    countFromIdle();
    geometriesToPack_ += fresh.size();
    // In jobs of a few pages each, taken in their order: the first pages come up while the
    // rest are packed.
    std::vector<scene::GeometryPtr> job;
    std::size_t vertices = 0;
    const auto start = [&] {
        if (job.empty())
            return;
        packJobs_.push_back(inBackground<std::vector<PackedPage>>(
            [fresh = std::move(job), cancelled = cancelled_] { return packPages(fresh, 1, cancelled.get()); }));
        job.clear();
        vertices = 0;
    };
    for (scene::GeometryPtr& geometry : fresh) {
        inPreparation_.insert(geometry.get());
        vertices += sourceVertexCount(*geometry);
        job.push_back(std::move(geometry));
        if (vertices >= kPackJobVertices)
            start();
    }
    start();
}

void BackgroundPreparation::startMerging(std::size_t key, GroupIdentity id, std::vector<MergeMember> members,
                                         std::vector<std::shared_ptr<const PackedMesh>> keep)
{
    countFromIdle();
    membersToMerge_ += members.size();
    MergeJob& job = mergeJobs_[key];
    job.members = members.size();
    job.id = std::move(id);
    job.mesh = inBackground<MergedMesh>(
        [members = std::move(members), keep = std::move(keep), cancelled = cancelled_] {
            return mergeMembers(members, kChunkIndices, cancelled.get());
        });
}

void BackgroundPreparation::expectMerging(std::size_t members)
{
    membersExpected_ = members;
}

bool BackgroundPreparation::mergePending(std::size_t key) const
{
    return mergeJobs_.contains(key) || std::any_of(groupUploads_.begin(), groupUploads_.end(),
                                                   [key](const GroupUpload& u) { return u.key == key; });
}

void BackgroundPreparation::collect(bool all)
{
    for (auto it = packJobs_.begin(); it != packJobs_.end();) {
        if (!all && !isReady(*it)) {
            ++it;
            continue;
        }
        for (PackedPage& page : it->get())
            pagesToUpload_.push_back(std::move(page));
        it = packJobs_.erase(it);
    }
    for (auto it = mergeJobs_.begin(); it != mergeJobs_.end();) {
        if (!all && !isReady(it->second.mesh)) {
            ++it;
            continue;
        }
        GroupUpload& u = groupUploads_.emplace_back();
        u.key = it->first;
        u.members = it->second.members;
        u.id = std::move(it->second.id);
        u.mesh = it->second.mesh.get();
        it = mergeJobs_.erase(it);
    }
}

void BackgroundPreparation::upload(std::size_t budget, GpuCache& cache, FrameStats& stats)
{
    std::size_t spent = 0;
    while (!pagesToUpload_.empty() && (spent == 0 || spent + pagesToUpload_.front().bytes() <= budget)) {
        PackedPage& page = pagesToUpload_.front();
        spent += std::max<std::size_t>(page.bytes(), 1);
        stats.bytesUploaded += page.bytes();
        for (const scene::GeometryPtr& geometry : page.geometries)
            inPreparation_.erase(geometry.get());
        geometriesUp_ += page.geometries.size();
        cache.uploadPage(page, stats);
        pagesToUpload_.pop_front();
    }
    while (!groupUploads_.empty() && (spent == 0 || spent + groupUploads_.front().bytes() <= budget)) {
        GroupUpload& u = groupUploads_.front();
        spent += std::max<std::size_t>(u.bytes(), 1);
        stats.bytesUploaded += u.bytes();
        cache.uploadGroup(u.key, std::move(u.id), std::move(u.mesh), true);
        ++stats.groupsBuilt;
        membersUp_ += u.members;
        groupUploads_.pop_front();
    }
    if (!groupsBusy() && cache.hasStaged())
        cache.publishStaged();
}

void BackgroundPreparation::countFromIdle()
{
    // Groups handed over in turns are one piece of work.
    if (!busy() && membersExpected_ == 0)
        geometriesToPack_ = geometriesUp_ = membersToMerge_ = membersUp_ = 0;
}

bool BackgroundPreparation::busy() const
{
    return meshesBusy() || groupsBusy();
}

double BackgroundPreparation::progress() const
{
    if (!busy() && membersExpected_ == 0)
        return 1.0;
    const auto share = [](std::size_t done, std::size_t all) { return all ? double(done) / double(all) : 0.0; };
    if (meshesBusy())
        return 0.5 * share(geometriesUp_, geometriesToPack_);
    return 0.5 + 0.5 * share(membersUp_, membersToMerge_ + membersExpected_);
}

bool BackgroundPreparation::ready() const
{
    return !pagesToUpload_.empty() || !groupUploads_.empty() ||
           std::any_of(packJobs_.begin(), packJobs_.end(), [](const auto& f) { return isReady(f); }) ||
           std::any_of(mergeJobs_.begin(), mergeJobs_.end(), [](const auto& j) { return isReady(j.second.mesh); });
}

}  // namespace render
