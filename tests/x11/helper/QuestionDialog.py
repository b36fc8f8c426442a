#!/usr/bin/python3
# question_dialog: a GTK question dialog for the element-detection tests, as a desktop's
# confirmation dialog looks: an icon and a line of text over a row of two buttons, framed
# by the window manager. It asks the window manager to put its frame's top-left corner at
# X Y, prints "ready" once the frame is there, and ends when its input closes.
#
#   QuestionDialog.py --at X Y
#
# GTK offers its widgets to the accessibility bus only when it is told that assistive
# technologies are in use: run it with GNOME_ACCESSIBILITY=1.

import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--at", type=int, nargs=2, required=True)
    options = parser.parse_args()

    dialog = Gtk.MessageDialog(
        message_type=Gtk.MessageType.QUESTION,
        buttons=Gtk.ButtonsType.YES_NO,
        text="Are you sure you want to proceed?",
    )
    dialog.set_title("Question")
    dialog.move(*options.at)

    def configured(_widget, _event):
        frame = dialog.get_window().get_frame_extents()
        if (frame.x, frame.y) == tuple(options.at):
            dialog.disconnect(watch)
            print("ready", flush=True)
        return False

    def input_closed(*_):
        if sys.stdin.readline():
            return True
        Gtk.main_quit()
        return False

    watch = dialog.connect("configure-event", configured)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, input_closed)
    dialog.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
