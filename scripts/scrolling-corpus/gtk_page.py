"""A GTK 3 text view of a page, with what a draw puts around and in it.

Run as: gtk_page.py LAYOUT.json; writes the view's geometry to LAYOUT's "ready" file once shown.
"""
import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

layout = json.load(open(sys.argv[1]))
text_of_page = open(layout["page"]).read()
settings = Gtk.Settings.get_default()
settings.set_property("gtk-cursor-blink-timeout", 3600)
settings.set_property("gtk-enable-animations", True)
family = "DejaVu Sans" if layout["kind"] == "prose" else "DejaVu Sans Mono"
css = Gtk.CssProvider()
css.load_from_data(("textview.page { font-family: '%s'; font-size: %dpt; }\n"
                    "textview.page text { background-color: white; color: black; }\n"
                    ".padding { background-color: white; }\n"
                    ".header { background-color: #d0d8e8; }\n" % (family, layout["points"])).encode())
Gtk.StyleContext.add_provider_for_screen(
    __import__("gi.repository.Gdk", fromlist=["Gdk"]).Screen.get_default(), css,
    Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)

window = Gtk.Window(title="corpus-gtk")
window.set_default_size(layout["width"], layout["height"])
window.move(layout["x"], layout["y"])
window.connect("destroy", Gtk.main_quit)
outer = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
window.add(outer)
header = footer = spinner = None
if layout.get("header"):
    header = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL)
    header.get_style_context().add_class("header")
    label = Gtk.Label(label="Header of the page", xalign=0)
    label.set_margin_start(4)
    label.set_margin_top(3)
    label.set_margin_bottom(3)
    header.pack_start(label, True, True, 0)
    outer.pack_start(header, False, False, 0)
padding_box = Gtk.EventBox()
padding_box.get_style_context().add_class("padding")
pad = layout.get("padding", 0)
scrolled = Gtk.ScrolledWindow()
scrolled.set_policy(Gtk.PolicyType.AUTOMATIC, Gtk.PolicyType.AUTOMATIC)
scrolled.set_overlay_scrolling(layout.get("overlayIndicator", True))
scrolled.set_margin_start(pad)
scrolled.set_margin_end(pad)
scrolled.set_margin_top(pad)
scrolled.set_margin_bottom(pad)
padding_box.add(scrolled)
outer.pack_start(padding_box, True, True, 0)
view = Gtk.TextView()
view.get_style_context().add_class("page")
view.set_wrap_mode(Gtk.WrapMode.WORD if layout["kind"] == "prose" else Gtk.WrapMode.NONE)
view.set_left_margin(4)
buffer = view.get_buffer()
buffer.set_text(text_of_page)
scrolled.add(view)
if layout.get("footer") == "buttons":
    footer = Gtk.ButtonBox(orientation=Gtk.Orientation.HORIZONTAL)
    footer.set_layout(Gtk.ButtonBoxStyle.END)
    footer.set_spacing(6)
    footer.set_border_width(6)
    footer.add(Gtk.Button(label="Cancel"))
    footer.add(Gtk.Button(label="OK"))
    outer.pack_end(footer, False, False, 0)
elif layout.get("footer") == "prompt":
    footer = Gtk.Label(label=layout["pageName"], xalign=0)
    outer.pack_end(footer, False, False, 0)
deco = layout.get("decoration", "none")
line = layout.get("decorationLine", 10)
colours = [(0.75, 0.19, 0.19), (0.19, 0.63, 0.19), (0.19, 0.31, 0.75), (0.88, 0.75, 0.13), (0.13, 0.13, 0.13)]
state = {"i": 0}
if deco == "animation":
    area = Gtk.DrawingArea()
    area.set_size_request(min(200, layout["width"] // 2), layout.get("animationHeight", 40))

    def draw(widget, cr):
        w = widget.get_allocated_width()
        h = widget.get_allocated_height()
        cr.set_source_rgb(*colours[state["i"] % len(colours)])
        cr.rectangle(0, 0, w, h)
        cr.fill()
        cr.set_source_rgb(1, 1, 1)
        cr.rectangle((state["i"] * 7) % max(1, w), 0, 6, h)
        cr.fill()

    area.connect("draw", draw)

    def tick():
        state["i"] += 1
        area.queue_draw()
        return True

    GLib.timeout_add(layout.get("animationMs", 120), tick)
    anchor = buffer.create_child_anchor(buffer.get_iter_at_line(line))
    view.add_child_at_anchor(area, anchor)
elif deco == "spinner":
    spinner = Gtk.Spinner()
    spinner.start()
    if header is not None and layout.get("spinnerInHeader"):
        header.pack_end(spinner, False, False, 4)
    else:
        anchor = buffer.create_child_anchor(buffer.get_iter_at_line(line))
        view.add_child_at_anchor(spinner, anchor)
elif deco == "caret":
    buffer.place_cursor(buffer.get_iter_at_line_offset(line, 2))
    view.grab_focus()
prompt = {"done": False}


def on_scroll(*_):
    if layout.get("footer") == "prompt" and not prompt["done"]:
        prompt["done"] = True
        footer.set_text(":")
    return False


view.connect("scroll-event", on_scroll)
window.show_all()


def root_rect(widget):
    alloc = widget.get_allocation()
    x, y = widget.get_window().get_origin()[1:]
    # A widget without its own window is placed in its parent's.
    if widget.get_has_window():
        return [x, y, alloc.width, alloc.height]
    return [x + alloc.x, y + alloc.y, alloc.width, alloc.height]


def ready():
    info = {"window": root_rect(outer), "view": root_rect(padding_box), "padding": pad,
            "scrolled": root_rect(scrolled)}
    if header is not None:
        info["header"] = root_rect(header)
    if footer is not None:
        info["footer"] = root_rect(footer)
    with open(layout["ready"] + ".tmp", "w") as out:
        json.dump(info, out)
    os.rename(layout["ready"] + ".tmp", layout["ready"])
    return False


GLib.timeout_add(900, ready)
Gtk.main()
