"""A Tk text view of a page, with what a draw puts around and in it.

Run as: tk_page.py LAYOUT.json; writes the view's geometry to LAYOUT's "ready" file once shown.
"""
import json
import sys
import tkinter as tk
import tkinter.font as tkfont

layout = json.load(open(sys.argv[1]))
lines = open(layout["page"]).read().split("\n")
root = tk.Tk()
root.title("corpus-tk")
root.geometry("%dx%d+%d+%d" % (layout["width"], layout["height"], layout["x"], layout["y"]))
family = "DejaVu Sans" if layout["kind"] == "prose" else "DejaVu Sans Mono"
font = tkfont.Font(family=family, size=layout["points"])
header = footer = None
if layout.get("header"):
    header = tk.Label(root, text="Header of the page", bg="#d0d8e8", anchor="w", font=("DejaVu Sans", 10))
    header.pack(side="top", fill="x")
if layout.get("footer") == "buttons":
    footer = tk.Frame(root)
    tk.Button(footer, text="Cancel").pack(side="right", padx=6, pady=6)
    tk.Button(footer, text="OK").pack(side="right", padx=6, pady=6)
    footer.pack(side="bottom", fill="x")
elif layout.get("footer") == "prompt":
    footer = tk.Label(root, text=layout["pageName"], anchor="w", bg="white", font=("DejaVu Sans Mono", layout["points"]))
    footer.pack(side="bottom", fill="x")
pad = layout.get("padding", 0)
text = tk.Text(root, font=font, wrap="word" if layout["kind"] == "prose" else "none", padx=pad, pady=pad,
               borderwidth=0, highlightthickness=0, bg="white", fg="black", insertofftime=300, insertontime=300,
               insertwidth=2, selectbackground="white")
text.pack(side="top", fill="both", expand=True)
text.insert("1.0", "\n".join(lines))
deco = layout.get("decoration", "none")
colours = ["#c03030", "#30a030", "#3050c0", "#e0c020", "#202020", "#a0a0a0"]
anchor_line = layout.get("decorationLine", 10)
if deco in ("animation", "spinner"):
    height = layout.get("animationHeight", 40) if deco == "animation" else 24
    canvas = tk.Canvas(text, width=min(200, layout["width"] // 2) if deco == "animation" else 24, height=height,
                       bg="white", highlightthickness=0)
    if deco == "spinner" and header is not None and layout.get("spinnerInHeader"):
        canvas = tk.Canvas(header, width=18, height=18, bg="#d0d8e8", highlightthickness=0)
        canvas.pack(side="right")
    else:
        text.window_create("%d.0" % anchor_line, window=canvas)
    state = {"i": 0}

    def tick():
        state["i"] += 1
        canvas.delete("all")
        w = int(canvas["width"])
        h = int(canvas["height"])
        if deco == "animation":
            canvas.create_rectangle(0, 0, w, h, fill=colours[state["i"] % len(colours)], width=0)
            bar = (state["i"] * 7) % max(1, w)
            canvas.create_rectangle(bar, 0, bar + 6, h, fill="white", width=0)
        else:
            canvas.create_arc(2, 2, w - 2, h - 2, start=(state["i"] * 40) % 360, extent=270, style="arc", width=3)
        root.after(layout.get("animationMs", 120), tick)

    tick()
elif deco == "line-colour":
    # The line's own text on a background that changes colour.
    text.tag_add("flash", "%d.0" % anchor_line, "%d.0 lineend" % anchor_line)
    flash = {"i": 0}

    def flip():
        flash["i"] += 1
        text.tag_configure("flash", background=colours[flash["i"] % len(colours)])
        root.after(layout.get("animationMs", 120), flip)

    flip()
elif deco == "caret":
    text.mark_set("insert", "%d.3" % anchor_line)
    text.focus_set()
indicator = None
if deco == "indicator":
    indicator = tk.Frame(text, width=7, bg="#909090")
    fade = {"level": 0}
    shades = ["#707070", "#808080", "#909090", "#a0a0a0", "#b8b8b8", "#d0d0d0", "#e8e8e8"]

    def show(*_):
        first, last = text.yview()
        size = max(0.05, last - first)
        height = text.winfo_height()
        indicator.place(relx=1.0, x=-8, y=int(first * height), height=max(20, int(size * height)), anchor="nw")
        fade["level"] = 0
        indicator.configure(bg=shades[0])

    def step():
        if fade["level"] < len(shades):
            indicator.configure(bg=shades[fade["level"]])
        elif fade["level"] == len(shades) + 3:
            indicator.place_forget()
        fade["level"] += 1
        root.after(100, step)

    text.configure(yscrollcommand=show)
    root.after(100, step)
prompt_changed = {"done": False}


def scrolled(*_):
    if layout.get("footer") == "prompt" and not prompt_changed["done"]:
        prompt_changed["done"] = True
        footer.configure(text=":")


text.bind("<Button-5>", scrolled, add="+")
text.configure(state="normal")


def ready():
    root.update_idletasks()
    info = {
        "window": [root.winfo_rootx(), root.winfo_rooty(), root.winfo_width(), root.winfo_height()],
        "view": [text.winfo_rootx(), text.winfo_rooty(), text.winfo_width(), text.winfo_height()],
        "padding": pad,
        "lineHeight": font.metrics("linespace"),
    }
    if header is not None:
        info["header"] = [header.winfo_rootx(), header.winfo_rooty(), header.winfo_width(), header.winfo_height()]
    if footer is not None:
        info["footer"] = [footer.winfo_rootx(), footer.winfo_rooty(), footer.winfo_width(), footer.winfo_height()]
    with open(layout["ready"] + ".tmp", "w") as out:
        json.dump(info, out)
    import os
    os.rename(layout["ready"] + ".tmp", layout["ready"])


root.after(700, ready)
root.mainloop()
