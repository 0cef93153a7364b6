#pragma once
// Private to the engine's navigation code: an agent's corridor (the polygons from where it stands
// to its target) kept over a navigation query, with the calls and results of Detour's
// dtPathCorridor. The browser build uses it because Recast Navigation's JavaScript interface has
// no corridor of its own; its queries do the work, this only keeps the list. The desktop tests
// hold it to Detour's corridor on the same mesh.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ld::detail {

template <class Query, class Filter, class Ref>
class PathCorridor {
public:
    bool init(int max_path) {
        path_.assign(static_cast<size_t>(std::max(max_path, 1)), 0);
        npath_ = 0;
        return true;
    }

    void reset(Ref ref, const float* pos) {
        std::memcpy(pos_, pos, sizeof pos_);
        std::memcpy(target_, pos, sizeof target_);
        path_[0] = ref;
        npath_ = 1;
    }

    void setCorridor(const float* target, const Ref* path, int npath) {
        std::memcpy(target_, target, sizeof target_);
        npath_ = std::min(npath, static_cast<int>(path_.size()));
        std::copy(path, path + npath_, path_.begin());
    }

    // The straight path's corners from here towards the target, without the ones this agent
    // already stands on; nothing after the first off-mesh link.
    int findCorners(float* verts, unsigned char* flags, Ref* polys, int max_corners, Query* query,
                    const Filter*) {
        constexpr float kMinTargetDist = 0.01f;
        int n = 0;
        query->findStraightPath(pos_, target_, path_.data(), npath_, verts, flags, polys, &n,
                                max_corners);
        while (n > 0) {
            const float dx = verts[0] - pos_[0], dz = verts[2] - pos_[2];
            if ((flags[0] & kOffMesh) || dx * dx + dz * dz > kMinTargetDist * kMinTargetDist) break;
            --n;
            if (n > 0) {
                std::memmove(flags, flags + 1, sizeof(unsigned char) * size_t(n));
                std::memmove(polys, polys + 1, sizeof(Ref) * size_t(n));
                std::memmove(verts, verts + 3, sizeof(float) * 3 * size_t(n));
            }
        }
        for (int i = 0; i < n; ++i)
            if (flags[i] & kOffMesh) return i + 1;
        return n;
    }

    // Moves along the surface towards `npos`; the polygons passed join the front of the corridor.
    bool movePosition(const float* npos, Query* query, const Filter* filter) {
        constexpr int kMaxVisited = 16;
        float result[3];
        Ref visited[kMaxVisited];
        int nvisited = 0;
        const uint32_t status = query->moveAlongSurface(path_[0], pos_, npos, filter, result,
                                                        visited, &nvisited, kMaxVisited);
        if (!(status & kSuccess)) return false;
        npath_ = merge_start_moved(visited, nvisited);
        float h = pos_[1];
        query->getPolyHeight(path_[0], result, &h);
        result[1] = h;
        std::memcpy(pos_, result, sizeof pos_);
        return true;
    }

    // The first `max_look_ahead` polygons still exist and pass the filter.
    bool isValid(int max_look_ahead, Query* query, const Filter* filter) {
        const int n = std::min(npath_, max_look_ahead);
        for (int i = 0; i < n; ++i)
            if (!query->isValidPolyRef(path_[size_t(i)], filter)) return false;
        return true;
    }

    Ref getFirstPoly() const { return npath_ ? path_[0] : 0; }
    const float* getPos() const { return pos_; }
    const float* getTarget() const { return target_; }
    int getPathCount() const { return npath_; }
    const Ref* getPath() const { return path_.data(); }

private:
    static constexpr unsigned char kOffMesh = 0x04;
    static constexpr uint32_t kSuccess = 1u << 30;

    // The visited polygons, walked from the corridor's first, replace the corridor up to the
    // furthest polygon both share; without a shared one the corridor stays as it was.
    int merge_start_moved(const Ref* visited, int nvisited) {
        int furthest_path = -1, furthest_visited = -1;
        for (int i = npath_ - 1; i >= 0 && furthest_path < 0; --i)
            for (int j = nvisited - 1; j >= 0; --j)
                if (path_[size_t(i)] == visited[j]) {
                    furthest_path = i;
                    furthest_visited = j;
                }
        if (furthest_path < 0 || furthest_visited < 0) return npath_;
        const int max_path = static_cast<int>(path_.size());
        const int req = nvisited - furthest_visited;
        const int orig = std::min(furthest_path + 1, npath_);
        int size = std::max(0, npath_ - orig);
        if (req + size > max_path) size = max_path - req;
        if (size > 0)
            std::memmove(path_.data() + req, path_.data() + orig, sizeof(Ref) * size_t(size));
        for (int i = 0; i < req; ++i) path_[size_t(i)] = visited[(nvisited - 1) - i];
        return req + size;
    }

    float pos_[3] = {0, 0, 0};
    float target_[3] = {0, 0, 0};
    std::vector<Ref> path_;
    int npath_ = 0;
};

}  // namespace ld::detail
