// pattern_window: an X client for the display tests that shows a known picture. It
// prints "ready 0x<window>" once the picture is on screen and "key <X keycode>" for every
// key pressed in it, then obeys one command per line on standard input until it ends:
//
//   raise            asks the window manager to bring the window to the front
//   iconify          asks the window manager to iconify the window
//   repaint          draws the picture again
//   fill RRGGBB      makes the picture one colour and draws it
//   quit
//
//   pattern_window --geometry WxH+X+Y (--random SEED | --png FILE | --color RRGGBB)
//                  [--alternate MILLISECONDS:RRGGBB,RRGGBB | --scroll MILLISECONDS:ROWS]
//                  [--override-redirect | --fullscreen | --dock] [--no-pid] [--title TEXT]
//
// --alternate switches between the two colours on a timer instead of the picture.
// --scroll moves the picture up by ROWS on a timer, wrapping around, copied by the server
// from a pixmap so that a screen changing every frame costs this client nothing.
// --override-redirect places the window exactly, without the window manager's frame.
// --fullscreen asks the window manager to show it full-screen (_NET_WM_STATE_FULLSCREEN);
// --dock makes it a desktop panel (_NET_WM_WINDOW_TYPE_DOCK).
// --no-pid leaves _NET_WM_PID unset.

#include <poll.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QImage>

#include "tests/x11/helper/PatternImage.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "pattern_window: %s\n", message.c_str());
    std::exit(2);
}

struct Options {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    QImage picture;
    int alternateMilliseconds = 0;
    std::uint32_t colors[2] = {0, 0};
    int scrollMilliseconds = 0;
    int scrollRows = 0;
    bool overrideRedirect = false;
    bool fullscreen = false;
    bool dock = false;
    bool setsPid = true;
    std::string title = "pattern_window";
};

std::uint32_t colorOf(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

Options parse(int argc, char** argv) {
    Options options;
    std::string source;
    std::string sourceValue;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fail("missing value of " + argument);
            }
            return argv[++i];
        };
        std::smatch match;
        if (argument == "--geometry") {
            const std::string geometry = value();
            if (!std::regex_match(geometry, match, std::regex(R"((\d+)x(\d+)\+(-?\d+)\+(-?\d+))"))) {
                fail("bad geometry");
            }
            options.width = std::stoi(match[1]);
            options.height = std::stoi(match[2]);
            options.x = std::stoi(match[3]);
            options.y = std::stoi(match[4]);
        } else if (argument == "--random" || argument == "--png" || argument == "--color") {
            source = argument;
            sourceValue = value();
        } else if (argument == "--alternate") {
            const std::string alternation = value();
            if (!std::regex_match(alternation, match, std::regex(R"((\d+):([0-9a-fA-F]{6}),([0-9a-fA-F]{6}))"))) {
                fail("bad --alternate");
            }
            options.alternateMilliseconds = std::stoi(match[1]);
            options.colors[0] = colorOf(match[2]);
            options.colors[1] = colorOf(match[3]);
        } else if (argument == "--scroll") {
            const std::string scrolling = value();
            if (!std::regex_match(scrolling, match, std::regex(R"((\d+):(\d+))"))) {
                fail("bad --scroll");
            }
            options.scrollMilliseconds = std::stoi(match[1]);
            options.scrollRows = std::stoi(match[2]);
        } else if (argument == "--override-redirect") {
            options.overrideRedirect = true;
        } else if (argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (argument == "--dock") {
            options.dock = true;
        } else if (argument == "--no-pid") {
            options.setsPid = false;
        } else if (argument == "--title") {
            options.title = value();
        } else {
            fail("unknown argument " + argument);
        }
    }
    if (options.width <= 0 || options.height <= 0) {
        fail("--geometry is required");
    }
    if (source == "--random") {
        options.picture = tavrilune::testing::randomPattern(options.width, options.height,
                                                            static_cast<std::uint32_t>(std::stoul(sourceValue)));
    } else if (source == "--png") {
        options.picture = QImage(QString::fromStdString(sourceValue)).convertToFormat(QImage::Format_RGB32);
        if (options.picture.isNull()) {
            fail("cannot read " + sourceValue);
        }
    } else {
        options.picture = QImage(options.width, options.height, QImage::Format_RGB32);
        options.picture.fill(source == "--color" ? colorOf(sourceValue) : 0x808080u);
    }
    return options;
}

class PatternWindow {
public:
    explicit PatternWindow(const Options& options) : options_(options) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            fail("no display");
        }
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (screen_->root_depth != 24) {
            fail("the root is not 24 bits deep");
        }
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen_->black_pixel, options.overrideRedirect ? 1u : 0u,
                                        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                            XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root,
                          static_cast<std::int16_t>(options.x), static_cast<std::int16_t>(options.y),
                          static_cast<std::uint16_t>(options.width), static_cast<std::uint16_t>(options.height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_icccm_set_wm_name(connection_, window_, XCB_ATOM_STRING, 8,
                              static_cast<std::uint32_t>(options.title.size()), options.title.c_str());
        const char wmClass[] = "pattern_window\0PatternWindow";
        xcb_icccm_set_wm_class(connection_, window_, sizeof wmClass, wmClass);
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, options.x, options.y);
        xcb_icccm_size_hints_set_size(&hints, 1, options.width, options.height);
        xcb_icccm_set_wm_normal_hints(connection_, window_, &hints);
        if (options.fullscreen) {
            const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                                1, &state);
        }
        if (options.dock) {
            const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                                32, 1, &type);
        }
        if (options.setsPid) {
            const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                                1, &pid);
        }
        gc_ = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc_, window_, 0, nullptr);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }

    void run() {
        bool announced = false;
        bool mapped = false;
        std::string input;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto type = event->response_type & 0x7f;
                if (type == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event)->count == 0) {
                    paint();
                    exposed_ = true;
                } else if (type == XCB_MAP_NOTIFY) {
                    mapped = true;
                } else if (type == XCB_KEY_PRESS) {
                    std::printf("key %u\n", reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
                    std::fflush(stdout);
                }
                std::free(event);
            }
            if (xcb_connection_has_error(connection_) != 0) {
                fail("display gone");
            }
            if (!announced && mapped && exposed_) {
                roundTrip();
                std::printf("ready 0x%x\n", window_);
                std::fflush(stdout);
                announced = true;
            }
            pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            const int tick = std::max(options_.alternateMilliseconds, options_.scrollMilliseconds);
            const int ready = ::poll(fds, 2, tick > 0 ? tick : -1);
            if (ready == 0 && options_.alternateMilliseconds > 0) {
                shownColor_ = 1 - shownColor_;
                paint();
            }
            if (ready == 0 && options_.scrollMilliseconds > 0) {
                scroll();
            }
            if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[256];
                const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (count <= 0) {
                    return;
                }
                input.append(buffer, static_cast<std::size_t>(count));
                for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                    const std::string command = input.substr(0, end);
                    input.erase(0, end + 1);
                    if (!obey(command)) {
                        return;
                    }
                }
            }
        }
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    void sendToRoot(xcb_atom_t type, std::uint32_t first, std::uint32_t second = 0) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = type;
        message.data.data32[0] = first;
        message.data.data32[1] = second;
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }

    bool obey(const std::string& command) {
        if (command == "quit") {
            return false;
        }
        if (command == "raise") {
            // Source 2: a pager acting for the user, which focus-stealing prevention lets through.
            sendToRoot(atom("_NET_ACTIVE_WINDOW"), 2, XCB_CURRENT_TIME);
        } else if (command == "iconify") {
            sendToRoot(atom("WM_CHANGE_STATE"), XCB_ICCCM_WM_STATE_ICONIC);
        } else if (command == "repaint") {
            paint();
        } else if (command.starts_with("fill ")) {
            options_.picture.fill(colorOf(command.substr(5)));
            paint();
        }
        roundTrip();
        std::printf("done %s\n", command.c_str());
        std::fflush(stdout);
        return true;
    }

    void paint() {
        QImage picture = options_.picture;
        if (options_.alternateMilliseconds > 0) {
            picture = QImage(options_.width, options_.height, QImage::Format_RGB32);
            picture.fill(options_.colors[shownColor_]);
        }
        putImage(window_, picture, std::min(picture.width(), options_.width),
                 std::min(picture.height(), options_.height));
        xcb_flush(connection_);
    }

    // The picture's top-left `width` × `height` pixels, in rows that fit one request each.
    void putImage(xcb_drawable_t target, const QImage& picture, int width, int height) {
        const std::uint32_t maximumBytes = xcb_get_maximum_request_length(connection_) * 4 - 64;
        const int rowBytes = width * 4;
        const int rowsPerRequest = std::max(1, static_cast<int>(maximumBytes / static_cast<std::uint32_t>(rowBytes)));
        std::vector<std::uint8_t> rows;
        for (int top = 0; top < height; top += rowsPerRequest) {
            const int count = std::min(rowsPerRequest, height - top);
            rows.resize(static_cast<std::size_t>(rowBytes) * count);
            for (int row = 0; row < count; ++row) {
                std::memcpy(rows.data() + static_cast<std::size_t>(row) * rowBytes, picture.constScanLine(top + row),
                            static_cast<std::size_t>(rowBytes));
            }
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc_, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(count), 0, static_cast<std::int16_t>(top), 0, 24,
                          static_cast<std::uint32_t>(rows.size()), rows.data());
        }
    }

    // Shows the picture `scrolled_` rows further down, the rows above wrapping to the bottom.
    void scroll() {
        const int width = std::min(options_.picture.width(), options_.width);
        const int height = std::min(options_.picture.height(), options_.height);
        if (pixmap_ == XCB_NONE) {
            pixmap_ = xcb_generate_id(connection_);
            xcb_create_pixmap(connection_, 24, pixmap_, window_, static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height));
            putImage(pixmap_, options_.picture, width, height);
        }
        scrolled_ = (scrolled_ + options_.scrollRows) % std::max(height, 1);
        const auto copy = [&](int fromTop, int toTop, int rows) {
            xcb_copy_area(connection_, pixmap_, window_, gc_, 0, static_cast<std::int16_t>(fromTop), 0,
                          static_cast<std::int16_t>(toTop), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(rows));
        };
        copy(scrolled_, 0, height - scrolled_);
        if (scrolled_ > 0) {
            copy(0, height - scrolled_, scrolled_);
        }
        xcb_flush(connection_);
    }

    Options options_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    bool exposed_ = false;
    int shownColor_ = 0;
    xcb_pixmap_t pixmap_ = XCB_NONE;
    int scrolled_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    PatternWindow window(parse(argc, argv));
    window.run();
    return 0;
}
