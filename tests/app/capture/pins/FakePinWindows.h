#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QWindow>

#include "app/capture/pins/PinWindow.h"

namespace tavrilune::testing {

// The pin board's windows as records. Every window the factory made stays readable after
// the board lets go of it; `calls` lists what the board asked of them, in order, as
// "show 2", "raise 1", "close 3" (windows are numbered from 1, which is also their
// native handle).
class FakePinWindows {
public:
    struct Record {
        int number = 0;
        PinWindow::Content content;
        std::function<void()> onActivated;
        std::function<void()> onClose;
        bool shown = false;
        bool closed = false;
        bool released = false;
        // A real (offscreen) window to hold the keyboard, when the test asks for one.
        std::unique_ptr<QWindow> window;
    };

    // Gives each window a toolkit window of its own.
    bool withToolkitWindows = false;
    std::vector<std::string> calls;

    PinWindowFactory factory() {
        return [this](PinWindow::Content content) -> std::unique_ptr<PinWindow> {
            auto record = std::make_shared<Record>();
            record->number = static_cast<int>(records_.size()) + 1;
            record->content = std::move(content);
            if (withToolkitWindows) {
                record->window = std::make_unique<QWindow>();
                record->window->setGeometry(0, 0, 40, 40);
            }
            records_.push_back(record);
            return std::make_unique<Window>(*this, record);
        };
    }

    std::size_t count() const { return records_.size(); }
    // The window made `number`th, from 1.
    Record& operator[](int number) { return *records_.at(static_cast<std::size_t>(number - 1)); }
    // A window the board never made.
    std::unique_ptr<PinWindow> stranger() {
        auto record = std::make_shared<Record>();
        record->number = 99;
        records_.push_back(record);
        return std::make_unique<Window>(*this, record);
    }

    // The user presses a button on window `number`, or asks to close it. The callback
    // runs from a copy, as the real window runs it, since it may release the window.
    void press(int number) { run((*this)[number].onActivated); }
    void requestClose(int number) { run((*this)[number].onClose); }

    // What the board asked since the last call, and forgets it.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

private:
    static void run(const std::function<void()>& callback) {
        const std::function<void()> running = callback;
        running();
    }

    class Window final : public PinWindow {
    public:
        Window(FakePinWindows& owner, std::shared_ptr<Record> record) : owner_(owner), record_(std::move(record)) {}
        ~Window() override { record_->released = true; }

        void setCallbacks(std::function<void()> onActivated, std::function<void()> onClose) override {
            record_->onActivated = std::move(onActivated);
            record_->onClose = std::move(onClose);
        }
        void show() override {
            record_->shown = true;
            if (record_->window) {
                record_->window->show();
            }
            note("show");
        }
        void raise() override { note("raise"); }
        void close() override {
            record_->closed = true;
            if (record_->window) {
                record_->window->hide();
            }
            note("close");
        }
        PanelWindowSystem::NativeWindow nativeWindow() const override {
            return static_cast<PanelWindowSystem::NativeWindow>(record_->number);
        }
        const QWindow* toolkitWindow() const override { return record_->window.get(); }

    private:
        void note(const char* what) {
            owner_.calls.push_back(std::string(what) + " " + std::to_string(record_->number));
        }

        FakePinWindows& owner_;
        std::shared_ptr<Record> record_;
    };

    std::vector<std::shared_ptr<Record>> records_;
};

} // namespace tavrilune::testing
