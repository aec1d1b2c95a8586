#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the web page's markup and style sheet from the program's Qt Designer forms, as uic
makes C++ from them: each widget becomes the browser's own element that does its job (an
answer label a <button>, the selector an editable combobox, the menu a role="menu", the
credits window a <dialog>), placed where the desktop places it at 96 dpi, in the form's
fonts and colours, with its texts, names and descriptions, enabled state and tab order.
The forms stay the one source of the windows; the page's script finds each element by the
id that the form's object name gives it.

A few things the windows' code sets rather than the forms, and which the page shows before
its script runs, are given on the command line: --text NAME=TEXT for a text (the name
under the figure), --credits MEMO AUTHOR HOME EMAIL for the credits as the credits window
writes them, --sized-to-text NAME for a label that takes the size of its text, and
--colour NAME.ROLE=#RRGGBB for a colour of the palette. --face FAMILY=FACE puts the
page's own cut face in the place of a family that the forms name, --font
FACE:WEIGHT=FILE says which file holds it, and --metrics FAMILY=FACE.ttf which face the
desktop lays that family out by, for the height of its lines. --page TEMPLATE=OUT puts
the markup into a page at its <!-- forms --> line.

Usage: form_markup.py --markup OUT.html --style OUT.css [options...] FORM.ui..."""
import argparse
import html
import math
import pathlib
import re
import struct
import xml.etree.ElementTree as ElementTree

# Qt's points are 1/72 inch; a CSS pixel is 1/96 inch, as a Qt pixel is at 96 dpi.
PX_PER_PT = 96 / 72

# The page's window frame, as the current page draws Qt's: a light grey border and a title
# bar with the caption only.
FRAME = 4
TITLE_BAR = 22

# The classes that the page makes an element for; any other extends one of them.
KINDS = {"AnswerLabel", "Picture", "QLabel", "QPushButton", "QComboBox", "QPlainTextEdit",
         "QTextEdit", "QFrame", "QMenu", "QWidget"}

# The pictures that the controls' own classes show: CloseButton's door.
CLASS_ICONS = {"CloseButton": "close.svg"}

# A chosen word's highlight is darker than the desktop's own (#308cc6), so that its white
# letters stand out at 4.5 to 1, as the web's contrast rules ask for text this small.
BASE_STYLE = """\
.window{{position:relative;box-sizing:content-box;border:{frame}px solid #d3d3d3;\
background:#d3d3d3;box-shadow:0 0 6px rgb(0 0 0/35%);margin:0;padding:0;color:#000;\
isolation:isolate}}
.caption{{height:{title}px;line-height:{title}px;margin:0;padding-left:4px;\
font:400 13px {caption_face};white-space:pre;overflow:hidden}}
.client{{position:relative;overflow:hidden;isolation:isolate}}
.placed{{position:absolute;box-sizing:border-box;margin:0;padding:0;border:0;overflow:hidden}}
.label{{display:flex;flex-direction:column;overflow:visible}}
.label>span{{white-space:pre}}
.wrapped>span{{white-space:pre-wrap;overflow-wrap:break-word}}
button,input,textarea{{font:inherit;color:inherit}}
.answer{{display:flex;flex-direction:column;white-space:pre;cursor:pointer}}
.answer:focus{{outline:1px dotted currentColor;outline-offset:-1px}}
.push{{border:1px solid rgb(0 0 0/29%);border-radius:2px;\
background:linear-gradient(#fdfdfd,#ededed);\
color:#000;white-space:pre;display:flex;align-items:center;justify-content:center;gap:2px}}
.push:disabled{{color:#bebebe}}
.push:focus-visible{{outline:1px solid #308cc6;outline-offset:-2px}}
.push>img{{width:16px;height:16px}}
.mnemonic{{text-decoration:underline}}
.picture{{object-fit:none;object-position:0 0}}
.selector{{border:1px solid rgb(0 0 0/29%);border-radius:2px;background:#fff;display:flex}}
.selector>input{{flex:1;min-width:0;border:0;padding:0 2px;background:#fff;color:#000;outline:0}}
.selector:focus-within,textarea.placed:focus{{border-color:#308cc6;outline:0}}
.selector>button{{width:19px;border:0;border-left:1px solid rgb(0 0 0/29%);background:#f6f6f6;\
padding:0;display:flex;align-items:center;justify-content:center}}
.selector>button>span{{border:3px solid transparent;border-top:3px solid #5c5c5c;\
border-width:4px 3.5px 0}}
.selector>[role=listbox],[role=menu]{{position:absolute;z-index:10;margin:0;padding:1px;\
list-style:none;background:#fff;border:1px solid #a0a0a0}}
.selector>[role=listbox]{{top:100%;left:0;right:0}}
[role=option],[role=menuitem]{{padding:1px 4px;white-space:pre}}
[role=option][aria-selected=true],[role=menuitem]:focus{{background:#2a7ab8;color:#fff;outline:0}}
.bevel.sunken{{border:1px solid;border-color:#a0a0a0 #fff #fff #a0a0a0}}
.bevel.raised{{border:1px solid;border-color:#fff #a0a0a0 #a0a0a0 #fff}}
textarea.placed{{resize:none;padding:4px;border:1px solid rgb(0 0 0/23%);background:#fff;\
color:#000}}
dialog.window{{position:absolute;inset:auto}}
dialog.window:not([open]){{display:none}}
[hidden]{{display:none!important}}
"""


class Widget:
    def __init__(self, element, parent, custom_bases):
        self.element = element
        self.parent = parent
        self.cls = element.get("class")
        self.name = element.get("name")
        # What the widget is: its own class if the page knows it, else the nearest class it
        # extends that the page knows.
        self.base = self.cls
        while self.base not in KINDS and self.base in custom_bases:
            self.base = custom_bases[self.base]
        self.props = {p.get("name"): p for p in element.findall("property")}
        # The font's family and size, the parent's where the form sets none.
        own = self.own_font()
        self.font_family = own.get("family", parent.font_family if parent else None)
        self.font_points = own.get("pointsize", parent.font_points if parent else 9)
        self.children = [Widget(child, self, custom_bases) for child in element.findall("widget")]
        self.actions = [a.get("name") for a in element.findall("addaction")]

    def string(self, name, default=None):
        prop = self.props.get(name)
        if prop is None or prop.find("string") is None:
            return default
        # Exact, blanks and all: the forms' texts are the exercise's data.
        return prop.find("string").text or ""

    def flag(self, name, default=False):
        prop = self.props.get(name)
        if prop is None or prop.find("bool") is None:
            return default
        return prop.find("bool").text == "true"

    def enum(self, name, default=""):
        prop = self.props.get(name)
        if prop is None:
            return default
        value = prop.find("enum")
        if value is None:
            value = prop.find("set")
        return value.text if value is not None else default

    def rect(self):
        prop = self.props.get("geometry")
        if prop is None:
            return None
        rect = prop.find("rect")
        return tuple(int(rect.find(side).text) for side in ("x", "y", "width", "height"))

    def own_font(self):
        prop = self.props.get("font")
        if prop is None:
            return {}
        font = prop.find("font")
        return {setting.tag: setting.text for setting in font}

    def own_palette(self):
        """The roles that the form sets for the active window, as #rrggbb."""
        prop = self.props.get("palette")
        if prop is None:
            return {}
        roles = {}
        for role in prop.find("palette").find("active").findall("colorrole"):
            colour = role.find("brush").find("color")
            roles[role.get("role")] = "#" + "".join(
                f"{int(colour.find(c).text):02x}" for c in ("red", "green", "blue"))
        return roles


def face_metrics(path):
    """A TrueType face's ascent and descent (as its hhea table gives them) and its units per
    em (its head table's)."""
    data = pathlib.Path(path).read_bytes()
    tables = {}
    for index in range(struct.unpack_from(">H", data, 4)[0]):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * index)
        tables[tag] = offset
    units = struct.unpack_from(">H", data, tables[b"head"] + 18)[0]
    ascent, descent = struct.unpack_from(">hh", data, tables[b"hhea"] + 4)
    return ascent, -descent, units


def parse(path):
    root = ElementTree.parse(path).getroot()
    custom_bases = {c.findtext("class"): c.findtext("extends")
                    for c in root.iter("customwidget")}
    form = Widget(root.find("widget"), None, custom_bases)
    actions = {a.get("name"): Widget(a, form, custom_bases) for a in root.iter("action")}
    tabstops = [t.text for t in root.iter("tabstop")]
    return form, actions, tabstops


def px(points):
    return f"{float(points) * PX_PER_PT:.4f}".rstrip("0").rstrip(".") + "px"


class Page:
    def __init__(self, options):
        self.faces = dict(f.split("=", 1) for f in options.face)
        self.texts = dict(t.split("=", 1) for t in options.text)
        if options.credits:
            # The credits as the credits window writes them (Unit1.cpp).
            memo, author, home, email = options.credits
            self.texts[memo] = (f"AUTORE . {author.upper()}\n\nHOME PAGE  {home}"
                                f"\n\nemail: {email}")
        self.sized_to_text = set(options.sized_to_text)
        self.autofocus = not options.focused_by_script
        self.colours = {}
        for setting in options.colour:
            target, colour = setting.split("=", 1)
            name, role = target.split(".", 1)
            if not re.fullmatch("#[0-9a-fA-F]{6}", colour):
                raise SystemExit(f"--colour {setting}: a colour is #RRGGBB")
            self.colours.setdefault(name, {})[role] = colour
        self.fonts = [f for f in options.font]
        self.metrics = {family: face_metrics(path) for family, path in
                        (m.split("=", 1) for m in options.metrics)}
        self.ids = set()
        self.rules = {}
        self.markup = []

    def family(self, family):
        face = self.faces.get(family)
        names = [face, family] if face else [family]
        return ",".join(f'"{n}"' for n in names) + ",sans-serif"

    def unique_id(self, form, name):
        # Both windows' forms may use a name (each has its Button1): the later window's
        # element takes its window's name before its own.
        wanted = name if name not in self.ids else f"{form}-{name}"
        self.ids.add(wanted)
        return wanted

    def rule(self, selector, declarations):
        if declarations:
            self.rules.setdefault(selector, []).extend(declarations)

    # The style of one widget: its place, its font, its colours.
    def line_height(self, widget):
        """The height of a line of Qt's text in the widget's font, as FreeType gives it:
        the face's ascent and descent at its size in pixels, each rounded up."""
        ascent, descent, units = self.metrics[widget.font_family]
        size = float(widget.font_points) * PX_PER_PT
        return math.ceil(ascent * size / units) + math.ceil(descent * size / units)

    def widget_style(self, widget, ident, palette, z_index):
        declarations = []
        rect = widget.rect()
        if rect and widget.parent is not None:
            x, y, w, h = rect
            declarations += [f"left:{x}px", f"top:{y}px"]
            if widget.name in self.sized_to_text:
                declarations += ["width:max-content", "height:max-content"]
            else:
                declarations += [f"width:{w}px", f"height:{h}px"]
        if z_index is not None:
            declarations.append(f"z-index:{z_index}")
        font = widget.own_font()
        if "family" in font:
            declarations.append("font-family:" + self.family(font["family"]))
        if "pointsize" in font:
            declarations.append("font-size:" + px(font["pointsize"]))
        if "bold" in font:
            declarations.append("font-weight:" + ("700" if font["bold"] == "true" else "400"))
        if "italic" in font:
            italic = font["italic"] == "true"
            declarations.append("font-style:" + ("italic" if italic else "normal"))
        # A line as high as Qt's, wherever the size or the face changes: the browser's own
        # height of a line differs by a pixel or two, which moves the text in its control.
        if ("family" in font or "pointsize" in font) and widget.font_family in self.metrics:
            declarations.append(f"line-height:{self.line_height(widget)}px")
        own = {**widget.own_palette(), **self.colours.get(widget.name, {})}
        text_role, fill_role = {
            "QPushButton": ("ButtonText", "Button"),
            "QComboBox": ("Text", "Base"),
            "QPlainTextEdit": ("Text", "Base"),
            "QTextEdit": ("Text", "Base"),
            "QLineEdit": ("Text", "Base"),
        }.get(widget.base, ("WindowText", "Window"))
        # Controls draw their text in a colour of their own, which the browser does not
        # take from the element around them as Qt does not from its parent's window text.
        if text_role in own or (text_role != "WindowText" and text_role in palette):
            declarations.append("color:" + palette[text_role])
        if fill_role != "Window" and fill_role in palette:
            declarations.append("background:" + palette[fill_role])
        elif fill_role == "Window" and "Window" in palette and (
                widget.flag("autoFillBackground") or widget.base == "Picture"):
            declarations.append("background-color:" + palette["Window"])
        self.rule("#" + ident, declarations)

    def label_alignment(self, widget, ident):
        alignment = widget.enum("alignment", "Qt::AlignLeft|Qt::AlignVCenter")
        vertical = ("flex-end" if "AlignBottom" in alignment else
                    "flex-start" if "AlignTop" in alignment else "center")
        horizontal = ("center" if "AlignHCenter" in alignment or "AlignCenter" in alignment
                      else "right" if "AlignRight" in alignment or "AlignTrailing" in alignment
                      else "left")
        self.rule("#" + ident, [f"justify-content:{vertical}", f"text-align:{horizontal}"])


def tag(name, ident, classes, *attribute_lists):
    """An element's start tag; an attribute given None or False is left out, and one given
    True is written bare."""
    pairs = [("id", ident), ("class", classes)] + [a for given in attribute_lists for a in given]
    return f"<{name}" + "".join(f' {k}="{html.escape(v)}"' if v is not True else f" {k}"
                                for k, v in pairs if v is not None and v is not False) + ">"


def button_text(text):
    """A push button's text with its mnemonic (&C) underlined, and the key it gives."""
    out, key, i = [], None, 0
    while i < len(text):
        if text[i] == "&" and i + 1 < len(text):
            if text[i + 1] == "&":
                out.append("&amp;")
            else:
                key = key or text[i + 1]
                out.append(f'<span class="mnemonic">{html.escape(text[i + 1])}</span>')
            i += 2
            continue
        out.append(html.escape(text[i]))
        i += 1
    return "".join(out), key


def ordered(children, tabstops):
    """The children in the order that Tab visits them, since the page's Tab follows the
    markup's order (a tabindex above 0 would put them before every other control of the
    page); a child that is no tab stop, nor holds one, keeps its place from the form."""
    def first_stop(widget):
        stops = [tabstops.index(w.name) for w in walk(widget) if w.name in tabstops]
        return min(stops) if stops else None
    stops = [(first_stop(c), c) for c in children]
    ranked = iter(sorted((s for s in stops if s[0] is not None), key=lambda s: s[0]))
    return [next(ranked)[1] if stop is not None else child for stop, child in stops]


def walk(widget):
    yield widget
    for child in widget.children:
        yield from walk(child)


def make_form(page, path, first):
    form, actions, tabstops = parse(path)

    # A widget's palette is its parent's, with the roles that its own form sets.
    def resolved_palette(widget):
        base = resolved_palette(widget.parent) if widget.parent else {}
        return {**base, **widget.own_palette(), **page.colours.get(widget.name, {})}

    out = page.markup
    ident = page.unique_id(form.name, form.name)
    caption = form.string("windowTitle", "")
    caption_id = ident + "-caption"
    x, y, w, h = form.rect()
    if first:
        out.append(f'<section id="{ident}" class="window" aria-labelledby="{caption_id}">')
    else:
        # A window beside the exercise, not a box that waits: shown with show(), it lets
        # the learner go on with the exercise.
        out.append(f'<dialog id="{ident}" class="window" aria-labelledby="{caption_id}">')
        page.rule("#" + ident, [f"left:{x}px", f"top:{y}px"])
    # The caption heads its window: the exercise's heads the page.
    heading = "h1" if first else "h2"
    out.append(f'<{heading} class="caption" id="{caption_id}">{html.escape(caption)}</{heading}>')
    client_size = ([f"width:{w}px", f"height:{h}px"] if first else
                   [f"width:{w - 2 * FRAME}px", f"height:{h - 2 * FRAME - TITLE_BAR}px"])
    out.append(f'<div class="client" id="{ident}-client">')
    page.rule(f"#{ident}-client", client_size)
    page.widget_style(form, ident + "-client", resolved_palette(form), None)
    focus = tabstops[0] if tabstops and page.autofocus else None

    def element(widget):
        wid = page.unique_id(form.name, widget.name)
        palette = resolved_palette(widget)
        text = page.texts.get(widget.name, widget.string("text", ""))
        name = widget.string("accessibleName")
        description = widget.string("accessibleDescription")
        enabled = widget.flag("enabled", True)
        auto = widget.name == focus
        described = None
        if description:
            described = wid + "-description"
        kids_in_order = ordered(widget.children, tabstops)
        reordered = kids_in_order != widget.children
        for index, child in enumerate(widget.children):
            child.z = index if reordered else None
        base = widget.base
        # The selector's place is its box's, which holds the field and its button.
        page.widget_style(widget, wid + "-box" if base == "QComboBox" else wid, palette,
                          getattr(widget, "z", None))
        # What most controls say of themselves: their name, description, state, focus.
        named = [("aria-label", name), ("aria-describedby", described)]
        state = [("disabled", not enabled), ("autofocus", auto)]
        if base == "AnswerLabel":
            # An answer label answers a click: a real button, named by the term it shows or,
            # while it shows none, by its place, as the desktop names it (the page's script
            # takes that name away as it writes a term).
            page.label_alignment(widget, wid)
            out.append(tag("button", wid, "placed answer", [("type", "button")],
                           [("aria-label", None if text else description),
                            ("aria-describedby", described)], state)
                       + f"{html.escape(text)}</button>")
        elif base == "QLabel":
            classes = "placed label" + (" wrapped" if widget.flag("wordWrap") else "")
            page.label_alignment(widget, wid)
            out.append(tag("div", wid, classes, named)
                       + f"<span>{html.escape(text)}</span></div>")
        elif base == "Picture":
            svg = pathlib.PurePosixPath(widget.string("source", "")).stem + ".svg"
            out.append(tag("img", wid, "placed picture", [("src", svg), ("alt", name or ""),
                                                          ("aria-describedby", described)]))
        elif base == "QPushButton":
            shown, key = button_text(text)
            icon = CLASS_ICONS.get(widget.cls)
            icon_markup = f'<img src="{icon}" alt="">' if icon else ""
            shortcut = [("aria-keyshortcuts", "Alt+" + key.upper() if key else None)]
            out.append(tag("button", wid, "placed push", [("type", "button")], named,
                           shortcut, state)
                       + f"{icon_markup}<span>{shown}</span></button>")
        elif base == "QComboBox":
            # The editable combobox of the WAI-ARIA Authoring Practices: the field, its
            # list, and a button that opens the list and that Tab passes by.
            listbox = wid + "-list"
            closed = [("aria-controls", listbox), ("aria-expanded", "false")]
            field = [("type", "text"), ("role", "combobox"),
                     ("value", widget.string("currentText", ""))]
            typing = [("aria-autocomplete", "none"), ("autocomplete", "off"),
                      ("spellcheck", "false")]
            out.append(tag("div", wid + "-box", "placed selector"))
            out.append(tag("input", wid, None, field, named, closed, typing, state))
            out.append(tag("button", wid + "-button", None,
                           [("type", "button"), ("tabindex", "-1"), ("aria-label", name)],
                           closed) + "<span></span></button>")
            out.append(tag("ul", listbox, None, [("role", "listbox"), ("aria-label", name),
                                                 ("hidden", True)]) + "</ul>")
            out.append("</div>")
        elif base in ("QPlainTextEdit", "QTextEdit"):
            # The parser drops a line break just after the tag: this one, so that a text
            # which starts with one keeps it.
            out.append(tag("textarea", wid, "placed", named, state)
                       + f"\n{html.escape(text)}</textarea>")
        elif base == "QFrame":
            shadow = widget.enum("frameShadow", "QFrame::Plain").split("::")[-1].lower()
            out.append(tag("div", wid, f"placed bevel {shadow}", [("aria-hidden", "true")])
                       + "</div>")
        elif base == "QMenu":
            out.append(tag("ul", wid, None, [("role", "menu"), ("aria-label", name),
                                             ("hidden", True)]))
            for action in widget.actions:
                entry = html.escape(actions[action].string("text", ""))
                out.append(tag("li", page.unique_id(form.name, action), None,
                               [("role", "menuitem"), ("tabindex", "-1")]) + f"{entry}</li>")
            out.append("</ul>")
        elif widget.children:
            # A panel of controls, named as the desktop names it.
            out.append(tag("div", wid, "placed", [("role", "group" if name else None)], named))
            for child in kids_in_order:
                element(child)
            out.append("</div>")
        else:
            # An empty widget among controls keeps them apart.
            _, _, width, height = widget.rect() or (0, 0, 0, 0)
            orientation = "vertical" if width < height else "horizontal"
            out.append(tag("div", wid, "placed", [("role", "separator"),
                                                  ("aria-orientation", orientation),
                                                  ("aria-label", name)]) + "</div>")
        if description:
            out.append(f'<span id="{described}" hidden>{html.escape(description)}</span>')

    kids = ordered(form.children, tabstops)
    for index, child in enumerate(form.children):
        child.z = index if kids != form.children else None
    for child in kids:
        element(child)
    out.append("</div>")
    out.append("</section>" if first else "</dialog>")


def font_faces(page):
    faces = []
    for font in page.fonts:
        face, rest = font.split(":", 1)
        weight, file = rest.split("=", 1)
        kind = "woff2" if file.endswith(".woff2") else "truetype"
        faces.append(f'@font-face{{font-family:"{face}";font-weight:{weight};'
                     f'src:url("{file}") format("{kind}")}}')
    return faces


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--markup", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--face", action="append", default=[])
    parser.add_argument("--font", action="append", default=[])
    parser.add_argument("--text", action="append", default=[])
    parser.add_argument("--sized-to-text", action="append", default=[])
    parser.add_argument("--colour", action="append", default=[])
    parser.add_argument("--metrics", action="append", default=[],
                        help="FAMILY=FACE.ttf: the face whose metrics Qt lays that family out by")
    parser.add_argument("--credits", nargs=4, metavar=("MEMO", "AUTHOR", "HOME", "EMAIL"))
    parser.add_argument("--page", action="append", default=[],
                        help="TEMPLATE=OUT: the template with the markup at its <!-- forms -->")
    parser.add_argument("--focused-by-script", action="store_true",
                        help="no autofocus: the page's script gives each window's first focus "
                             "once it runs, and an engine that applies an autofocus late "
                             "would take the focus back from where the learner has put it")
    parser.add_argument("forms", nargs="+")
    options = parser.parse_args(argv)
    page = Page(options)
    for index, form in enumerate(options.forms):
        make_form(page, form, index == 0)
    caption_face = page.family("Liberation Sans")
    style = font_faces(page) + [BASE_STYLE.format(frame=FRAME, title=TITLE_BAR,
                                                  caption_face=caption_face)] + [
        f"{selector}{{{';'.join(declarations)}}}" for selector, declarations in page.rules.items()]
    pathlib.Path(options.style).write_text("\n".join(style) + "\n", encoding="utf-8")
    markup = "\n".join(page.markup) + "\n"
    pathlib.Path(options.markup).write_text(markup, encoding="utf-8")
    for template in options.page:
        source, output = template.split("=", 1)
        text = pathlib.Path(source).read_text(encoding="utf-8")
        if "<!-- forms -->\n" not in text:
            raise SystemExit(f"{source} has no <!-- forms --> line for the windows")
        pathlib.Path(output).write_text(text.replace("<!-- forms -->\n", markup, 1),
                                        encoding="utf-8")


if __name__ == "__main__":
    main()
