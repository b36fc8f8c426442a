#!/usr/bin/python3
# text_view_window: a GTK text view for the scrolling-capture tests. It shows numbered lines,
# "line 0001: the quick brown fox" and on, alike but for their numbers (or with --marker-every
# N "alpha beta gamma" on every line but every Nth, "== marker 1 == ====…" and on), in a
# scrolled text view without scroll bars or animations, placed at the root's top-left corner without the
# window manager, and prints "ready <x> <y> <width> <height> <page height>" once it is on
# screen: the text area's place on the root and how tall all the lines are. Commands, one
# a line:
#
#   jump ROWS   scrolls to ROWS, then prints "done jump ROWS" once it has been drawn
#   where       prints "at ROWS", where the view is scrolled to
#   quit
#
#   TextViewWindow.py --lines COUNT --width PIXELS --height PIXELS [--marker-every N]

import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lines", type=int, default=120)
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=480)
    parser.add_argument("--marker-every", type=int, default=0)
    options = parser.parse_args()

    # A wheel notch then moves the view at once, as it does where animations are off.
    Gtk.Settings.get_default().set_property("gtk-enable-animations", False)

    window = Gtk.Window(type=Gtk.WindowType.POPUP)
    window.move(0, 0)
    window.set_default_size(options.width, options.height)
    scrolled = Gtk.ScrolledWindow()
    # Scrolled by the wheel but showing no bar, whose thumb would move with the lines.
    scrolled.set_policy(Gtk.PolicyType.NEVER, Gtk.PolicyType.EXTERNAL)
    view = Gtk.TextView()
    view.set_editable(False)
    view.set_cursor_visible(False)
    period = options.marker_every
    if period > 0:
        text = "\n".join(f"== marker {n // period} == " + "=" * 30 if n % period == 0 else "alpha beta gamma"
                         for n in range(1, options.lines + 1))
    else:
        text = "\n".join(f"line {n:04d}: the quick brown fox" for n in range(1, options.lines + 1))
    view.get_buffer().set_text(text)
    scrolled.add(view)
    window.add(scrolled)
    adjustment = scrolled.get_vadjustment()

    def say(line):
        print(line, flush=True)

    def after_next_frame(action):
        clock = window.get_frame_clock()
        handler = None

        def painted(_clock):
            clock.disconnect(handler)
            # Past the paint the drawing still has to reach the server.
            window.get_display().sync()
            action()

        handler = clock.connect("after-paint", painted)
        window.queue_draw()

    # The view lays its lines out a few at a time: it is ready once their height has stayed
    # the same for a few frames, and every frame has been drawn.
    stable = {"upper": -1.0, "frames": 0}

    def settle(_widget, _clock):
        upper = adjustment.get_upper()
        stable["frames"] = stable["frames"] + 1 if upper == stable["upper"] else 0
        stable["upper"] = upper
        if stable["frames"] < 3:
            return GLib.SOURCE_CONTINUE
        text_window = view.get_window(Gtk.TextWindowType.TEXT)
        _, x, y = text_window.get_origin()
        after_next_frame(lambda: say(f"ready {x} {y} {text_window.get_width()} "
                                     f"{text_window.get_height()} {int(upper)}"))
        return GLib.SOURCE_REMOVE

    def command(source, _condition):
        line = source.readline()
        if not line or line.strip() == "quit":
            Gtk.main_quit()
            return False
        words = line.split()
        if words[0] == "jump":
            adjustment.set_value(int(words[1]))
            after_next_frame(lambda: say(f"done jump {words[1]}"))
        elif words[0] == "where":
            say(f"at {int(adjustment.get_value())}")
        return True

    window.add_tick_callback(settle)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
