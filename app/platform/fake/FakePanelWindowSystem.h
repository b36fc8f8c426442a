#pragma once

#include <map>
#include <memory>
#include <utility>

#include "app/platform/PanelWindowSystem.h"

namespace tavrilune {

// Records what panels ask of the window system; a test presses the pointer by hand.
class FakePanelWindowSystem final : public PanelWindowSystem {
public:
    bool compositing = true;
    bool windowManagerTakesActivation = true;
    std::vector<NativeWindow> preparedDrawers;
    std::vector<NativeWindow> bypassingWindows;
    std::vector<NativeWindow> activations;
    std::map<NativeWindow, std::optional<std::vector<PixelRect>>> inputRegions;
    int inputRegionWrites = 0;
    std::map<NativeWindow, std::optional<std::vector<PixelRect>>> visibleRegions;
    // The parent of every window written so far (none: given back to the toolkit), and
    // each write in order.
    std::map<NativeWindow, std::optional<NativeWindow>> transientParents;
    std::vector<std::pair<NativeWindow, std::optional<NativeWindow>>> transientWrites;

    bool hasCompositingManager() override { return compositing; }
    void prepareDrawer(NativeWindow window) override { preparedDrawers.push_back(window); }
    void bypassCompositor(NativeWindow window) override { bypassingWindows.push_back(window); }
    bool activate(NativeWindow window) override {
        activations.push_back(window);
        return windowManagerTakesActivation;
    }
    void setInputRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) override {
        inputRegions[window] = region;
        ++inputRegionWrites;
    }
    void setVisibleRegion(NativeWindow window, const std::optional<std::vector<PixelRect>>& region) override {
        visibleRegions[window] = region;
    }

    void setTransientFor(NativeWindow window, std::optional<NativeWindow> parent) override {
        transientParents[window] = parent;
        transientWrites.emplace_back(window, parent);
    }

    std::unique_ptr<Subscription> watchPointerPresses(std::function<void(PixelPoint)> onPress) override {
        const int id = nextWatcher_++;
        watchers_[id] = std::move(onPress);
        return std::make_unique<Watch>(*this, id);
    }

    std::size_t watcherCount() const { return watchers_.size(); }

    // A press of the primary or secondary button at `point`, as every watcher learns it.
    void press(PixelPoint point) {
        auto watchers = watchers_;
        for (auto& [id, onPress] : watchers) {
            onPress(point);
        }
    }

private:
    class Watch final : public Subscription {
    public:
        Watch(FakePanelWindowSystem& owner, int id) : owner_(owner), id_(id) {}
        ~Watch() override { owner_.watchers_.erase(id_); }

    private:
        FakePanelWindowSystem& owner_;
        int id_;
    };

    std::map<int, std::function<void(PixelPoint)>> watchers_;
    int nextWatcher_ = 1;
};

} // namespace tavrilune
