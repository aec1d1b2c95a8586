#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tools/form_markup.py on small forms of one widget each: the element that the page gets
for it, its id, its text, its attributes and its style; and on the program's own forms:
no script and no style attribute, which the page's Content-Security-Policy would refuse,
and ids that the two windows do not share.

Usage: form_markup_test.py SOURCE_DIR"""
import html.parser
import pathlib
import re
import struct
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1))
sys.path.insert(0, str(SOURCE / "tools"))
import form_markup  # noqa: E402

FORM = """<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>TForm</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <property name="windowTitle"><string>Prova</string></property>
  {widgets}
 </widget>
 <customwidgets>
  <customwidget><class>AnswerLabel</class><extends>QLabel</extends></customwidget>
  <customwidget><class>CloseButton</class><extends>QPushButton</extends></customwidget>
  <customwidget><class>Picture</class><extends>QWidget</extends></customwidget>
  <customwidget><class>Selector</class><extends>QComboBox</extends></customwidget>
  <customwidget><class>PopupMenu</class><extends>QMenu</extends></customwidget>
 </customwidgets>
 {rest}
</ui>
"""


def rect(x, y, w, h):
    return (f'<property name="geometry"><rect><x>{x}</x><y>{y}</y><width>{w}</width>'
            f'<height>{h}</height></rect></property>')


def text(value, name="text"):
    return f'<property name="{name}"><string>{value}</string></property>'


def palette(**roles):
    colours = "".join(
        f'<colorrole role="{role}"><brush brushstyle="SolidPattern"><color alpha="255">'
        f'<red>{r}</red><green>{g}</green><blue>{b}</blue></color></brush></colorrole>'
        for role, (r, g, b) in roles.items())
    return (f'<property name="palette"><palette><active>{colours}</active>'
            f'<inactive>{colours}</inactive><disabled>{colours}</disabled></palette></property>')


def widget(cls, name, *props, children=""):
    return f'<widget class="{cls}" name="{name}">{"".join(props)}{children}</widget>'


class Elements(html.parser.HTMLParser):
    """Every element of the markup by its id: its tag, attributes, text and the ids of the
    elements in it, in order."""

    VOID = {"img", "input", "br"}

    def __init__(self, markup):
        super().__init__(convert_charrefs=True)
        self.by_id = {}
        self.order = []
        self.open = []
        self.feed(markup)

    def handle_starttag(self, tag, attrs):
        # A boolean attribute (disabled, hidden) is there with an empty value.
        element = {"tag": tag, "attrs": {k: v or "" for k, v in attrs}, "text": "", "inside": []}
        if "id" in element["attrs"]:
            self.by_id[element["attrs"]["id"]] = element
            self.order.append(element["attrs"]["id"])
            for outer in self.open:
                outer["inside"].append(element["attrs"]["id"])
        if tag not in self.VOID:
            self.open.append(element)

    def handle_endtag(self, tag):
        if tag not in self.VOID:
            element = self.open.pop()
            # As a browser reads a text area: without the line break just after its tag.
            if tag == "textarea" and element["text"].startswith("\n"):
                element["text"] = element["text"][1:]

    def handle_data(self, data):
        for element in self.open:
            element["text"] += data


def style_rules(style):
    rules = {}
    for selector, body in re.findall(r"([^{}]+)\{([^{}]*)\}", style):
        declarations = rules.setdefault(selector.strip(), {})
        for declaration in filter(None, body.split(";")):
            key, _, value = declaration.partition(":")
            declarations[key.strip()] = value.strip()
    return rules


def generate(*forms, options=()):
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        paths = []
        for index, form in enumerate(forms):
            paths.append(folder / f"form{index}.ui")
            paths[-1].write_text(form, encoding="utf-8")
        form_markup.main(["--markup", str(folder / "forms.html"), "--style",
                          str(folder / "forms.css"), *options, *map(str, paths)])
        return ((folder / "forms.html").read_text(encoding="utf-8"),
                (folder / "forms.css").read_text(encoding="utf-8"))


NAVY_ON_YELLOW = palette(WindowText=(0, 0, 128), Window=(255, 255, 0))
FILLED = '<property name="autoFillBackground"><bool>true</bool></property>'
DISABLED = '<property name="enabled"><bool>false</bool></property>'

# Each case: a widget, the id of its element, and what the element must be: its tag, its
# text exactly, attributes (None: must be absent), and declarations of its style rule.
CASES = {
    "a label": (
        widget("QLabel", "Label1", rect(8, 16, 120, 13), text("DIMERELLO")),
        "Label1", "div", "DIMERELLO", {},
        {"left": "8px", "top": "16px", "width": "120px", "height": "13px",
         "justify-content": "center", "text-align": "left"}),
    "a label's alignment": (
        widget("QLabel", "Label2", rect(0, 0, 50, 25), text("x"),
               '<property name="alignment"><set>Qt::AlignHCenter|Qt::AlignTop</set></property>'),
        "Label2", "div", "x", {}, {"justify-content": "flex-start", "text-align": "center"}),
    "a blank-led text": (
        widget("QLabel", "Label3", rect(0, 0, 200, 13), text("  Per iniziare clicca su  ")),
        "Label3", "div", "  Per iniziare clicca su  ", {}, {}),
    "a button": (
        widget("QPushButton", "cdmPlay", rect(233, 2, 81, 24), text("Nuovo")),
        "cdmPlay", "button", "Nuovo", {"type": "button", "disabled": None},
        {"left": "233px", "top": "2px", "width": "81px", "height": "24px"}),
    "a disabled button": (
        widget("QPushButton", "cdmStop", rect(314, 2, 75, 24), DISABLED, text("Stop")),
        "cdmStop", "button", "Stop", {"disabled": ""}, {}),
    "a button's shortcut": (
        widget("CloseButton", "BitBtn1", rect(0, 0, 59, 24), text("&amp;Chiudi")),
        "BitBtn1", "button", "Chiudi", {"aria-keyshortcuts": "Alt+C"}, {}),
    "a font": (
        widget("QLabel", "Big", rect(0, 0, 217, 37), text("D"),
               '<property name="font"><font><pointsize>24</pointsize><bold>true</bold>'
               '<italic>true</italic></font></property>'),
        "Big", "div", "D", {},
        {"font-size": "32px", "font-weight": "700", "font-style": "italic"}),
    "the forms' small font": (
        widget("QLabel", "Small", rect(0, 0, 60, 13), text("D"),
               '<property name="font"><font><family>Liberation Sans</family>'
               '<pointsize>8</pointsize></font></property>'),
        "Small", "div", "D", {},
        {"font-size": "10.6667px", "font-family": '"Liberation Sans",sans-serif'}),
    "a palette": (
        widget("QLabel", "Filled", rect(0, 0, 60, 13), text("D"), NAVY_ON_YELLOW, FILLED),
        "Filled", "div", "D", {}, {"color": "#000080", "background-color": "#ffff00"}),
    "a palette without filling": (
        widget("QLabel", "Unfilled", rect(0, 0, 60, 13), text("D"), NAVY_ON_YELLOW),
        "Unfilled", "div", "D", {}, {"color": "#000080", "background-color": None}),
    "a button's colours": (
        widget("QPushButton", "Coloured", rect(0, 0, 60, 13), text("D"),
               palette(ButtonText=(255, 0, 0), Button=(0, 0, 255))),
        "Coloured", "button", "D", {}, {"color": "#ff0000", "background": "#0000ff"}),
    "an accessible name": (
        widget("QPushButton", "Named", rect(0, 0, 60, 13), text("?"),
               text("Informazioni sul programma", "accessibleName")),
        "Named", "button", "?", {"aria-label": "Informazioni sul programma"}, {}),
    "a picture's name": (
        widget("Picture", "Image2", rect(512, 40, 73, 121),
               '<property name="source"><string>:/pictures/figure.picture</string></property>',
               text("Una bambina", "accessibleName")),
        "Image2", "img", "", {"src": "figure.svg", "alt": "Una bambina"}, {}),
    "an answer label, empty": (
        widget("AnswerLabel", "LabelCo", rect(8, 152, 89, 13),
               text("Etichetta blu 1 di 5", "accessibleDescription")),
        "LabelCo", "button", "",
        {"type": "button", "aria-label": "Etichetta blu 1 di 5",
         "aria-describedby": "LabelCo-description"}, {}),
    "an answer label with a term": (
        widget("AnswerLabel", "LabelEv", rect(8, 152, 89, 13), text("Unità"),
               text("Etichetta blu 2 di 5", "accessibleDescription")),
        "LabelEv", "button", "Unità", {"aria-label": None}, {}),
    "the selector": (
        widget("Selector", "ComboBox1", rect(0, 3, 217, 21), text("Termini", "accessibleName"),
               '<property name="currentText"><string>Selezionare :</string></property>'),
        "ComboBox1", "input", "",
        {"role": "combobox", "value": "Selezionare :", "aria-label": "Termini",
         "aria-controls": "ComboBox1-list", "aria-expanded": "false"}, {}),
    "the memo": (
        widget("QPlainTextEdit", "Memo1", rect(72, 40, 241, 113),
               text("Crediti", "accessibleName")),
        "Memo1", "textarea", "", {"aria-label": "Crediti"},
        {"left": "72px", "width": "241px"}),
}


class Generator(unittest.TestCase):
    def test_widgets(self):
        for case, (xml, ident, tag, shown, attrs, declarations) in CASES.items():
            with self.subTest(case=case):
                markup, style = generate(FORM.format(widgets=xml, rest=""))
                element = Elements(markup).by_id.get(ident)
                self.assertIsNotNone(element, markup)
                self.assertEqual(element["tag"], tag)
                self.assertEqual(element["text"], shown)
                for name, value in attrs.items():
                    self.assertEqual(element["attrs"].get(name), value, name)
                # The selector's place is its box's.
                rule = style_rules(style).get("#" + ident + ("-box" if tag == "input" else ""), {})
                for name, value in declarations.items():
                    self.assertEqual(rule.get(name), value, f"{name} in {rule}")

    def test_described_by_its_description(self):
        markup, _ = generate(FORM.format(widgets=CASES["an answer label, empty"][0], rest=""))
        description = Elements(markup).by_id["LabelCo-description"]
        self.assertEqual(description["text"], "Etichetta blu 1 di 5")
        self.assertIn("hidden", description["attrs"])

    def test_selector_list(self):
        markup, _ = generate(FORM.format(widgets=CASES["the selector"][0], rest=""))
        elements = Elements(markup).by_id
        self.assertEqual(elements["ComboBox1-list"]["attrs"].get("role"), "listbox")
        self.assertIn("hidden", elements["ComboBox1-list"]["attrs"])
        button = elements["ComboBox1-button"]["attrs"]
        self.assertEqual((button.get("tabindex"), button.get("aria-controls")),
                         ("-1", "ComboBox1-list"))

    def test_menu(self):
        actions = "".join(f'<action name="{n}">{text(t)}</action>'
                          for n, t in (("C1", "Condensazione"), ("Eausale1", "Acqua salata")))
        menu = widget("PopupMenu", "PopupMenu1", children='<addaction name="C1"/>'
                      '<addaction name="Eausale1"/>') + actions
        markup, _ = generate(FORM.format(widgets=menu, rest=""))
        elements = Elements(markup)
        self.assertEqual(elements.by_id["PopupMenu1"]["attrs"].get("role"), "menu")
        self.assertIn("hidden", elements.by_id["PopupMenu1"]["attrs"])
        self.assertEqual([(elements.by_id[i]["attrs"]["role"], elements.by_id[i]["text"])
                          for i in elements.by_id["PopupMenu1"]["inside"]],
                         [("menuitem", "Condensazione"), ("menuitem", "Acqua salata")])

    def test_tab_order_is_the_markups(self):
        buttons = "".join(widget("QPushButton", n, rect(10 * i, 0, 10, 10), text(n))
                          for i, n in enumerate(("First", "Second", "Third")))
        stops = "<tabstops>" + "".join(f"<tabstop>{n}</tabstop>"
                                       for n in ("Third", "First", "Second")) + "</tabstops>"
        markup, style = generate(FORM.format(widgets=buttons, rest=stops))
        elements = Elements(markup)
        self.assertEqual([i for i in elements.order if i in ("First", "Second", "Third")],
                         ["Third", "First", "Second"])
        # The first tab stop has the focus, as Qt gives it; drawn in the forms' order still.
        self.assertIn("autofocus", elements.by_id["Third"]["attrs"])
        self.assertNotIn("autofocus", elements.by_id["First"]["attrs"])
        rules = style_rules(style)
        self.assertLess(int(rules["#First"]["z-index"]), int(rules["#Third"]["z-index"]))
        # Where the page's script gives the first focus, no control asks for it itself.
        markup, _ = generate(FORM.format(widgets=buttons, rest=stops),
                             options=["--focused-by-script"])
        self.assertNotIn("autofocus", markup)

    def test_lines_as_high_as_qts(self):
        """Each size in the form's family gets the height of Qt's lines: the face's ascent
        and descent at that size, each rounded up (Liberation Sans's: 1854 and 434 of 2048
        units, whose lines on the desktop are 13 pixels high at 8 points, 16 at 10, 36 at
        24)."""
        head = bytes(18) + struct.pack(">H", 2048) + bytes(34)
        hhea = bytes(4) + struct.pack(">hh", 1854, -434) + bytes(28)
        face = struct.pack(">IHHHH", 0x00010000, 2, 32, 1, 0)
        face += struct.pack(">4sIII", b"head", 0, 12 + 32, len(head))
        face += struct.pack(">4sIII", b"hhea", 0, 12 + 32 + len(head), len(hhea))
        face += head + hhea
        labels = "".join(
            widget("QLabel", f"Size{points}", rect(0, 0, 60, 40), text("D"),
                   f'<property name="font"><font><pointsize>{points}</pointsize></font></property>')
            for points in (10, 24))
        family = '<property name="font"><font><family>Liberation Sans</family>' \
            '<pointsize>8</pointsize></font></property>'
        form = FORM.format(widgets=labels, rest="").replace(
            '<property name="windowTitle">', family + '<property name="windowTitle">')
        with tempfile.NamedTemporaryFile(suffix=".ttf") as file:
            file.write(face)
            file.flush()
            _, style = generate(form, options=["--metrics", f"Liberation Sans={file.name}"])
        rules = style_rules(style)
        heights = [rules[f"#{i}"].get("line-height") for i in ("Form-client", "Size10", "Size24")]
        self.assertEqual(heights, ["13px", "16px", "36px"])

    def test_window_text_and_fill_inherited(self):
        inner = widget("Picture", "Image1", rect(0, 0, 10, 10))
        panel = widget("QWidget", "Panel", rect(0, 0, 100, 30), NAVY_ON_YELLOW, children=inner)
        _, style = generate(FORM.format(widgets=panel, rest=""))
        # A picture paints its window's colour under itself, inherited from the panel.
        self.assertEqual(style_rules(style)["#Image1"].get("background-color"), "#ffff00")

    def test_the_programs_forms(self):
        forms = [(SOURCE / "src" / f).read_text(encoding="utf-8")
                 for f in ("MainUnit.ui", "Unit1.ui")]
        markup, style = generate(*forms)
        self.assertNotIn("<script", markup)
        self.assertNotRegex(markup, r"\sstyle=")
        ids = re.findall(r'\sid="([^"]+)"', markup)
        self.assertEqual(len(ids), len(set(ids)))
        elements = Elements(markup).by_id
        # Each window's Button1 has an element of its own.
        self.assertEqual(elements["Button1"]["text"], "Informazioni")
        self.assertEqual(elements["Form1-Button1"]["text"], "Chiudi")
        self.assertEqual(elements["Form1"]["tag"], "dialog")
        self.assertNotIn("open", elements["Form1"]["attrs"])
        for ident in ("MainForm-client", "Form1-client"):
            self.assertIn("#" + ident, style_rules(style))


if __name__ == "__main__":
    unittest.main(verbosity=2)
