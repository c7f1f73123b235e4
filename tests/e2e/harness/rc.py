"""Reads dialog templates from a resource script, so that scenarios compare
the windows on screen with the template they were made from."""
import re
from pathlib import Path

from . import REPO

RESOURCE_SCRIPT = REPO / "resources" / "uninstall.rc"
DIALOG_IDS = REPO / "resources" / "Dialogs.h"

WINDOWS_IDS = {"IDOK": 1, "IDCANCEL": 2, "IDABORT": 3, "IDRETRY": 4, "IDIGNORE": 5,
               "IDYES": 6, "IDNO": 7, "IDCLOSE": 8, "IDHELP": 9, "IDC_STATIC": -1}

# Class of each control statement; CONTROL names its own.
KIND_CLASS = {
    "PUSHBUTTON": "Button", "DEFPUSHBUTTON": "Button", "AUTOCHECKBOX": "Button",
    "CHECKBOX": "Button", "AUTORADIOBUTTON": "Button", "RADIOBUTTON": "Button",
    "GROUPBOX": "Button", "STATE3": "Button", "AUTO3STATE": "Button",
    "LTEXT": "Static", "CTEXT": "Static", "RTEXT": "Static", "ICON": "Static",
    "EDITTEXT": "Edit", "COMBOBOX": "ComboBox", "LISTBOX": "ListBox",
    "SCROLLBAR": "ScrollBar", "CONTROL": None,
}
# Statements whose first argument is not a text.
NO_TEXT = {"EDITTEXT", "COMBOBOX", "LISTBOX", "SCROLLBAR"}

TOKEN = re.compile(r'"(?:[^"]|"")*"|[A-Za-z_][A-Za-z0-9_]*|-?\d+|[,|()]|\S')


class Control:
    def __init__(self, kind, text, ident, cls, rect, style):
        self.kind = kind      # statement: PUSHBUTTON, AUTOCHECKBOX, CONTROL, ...
        self.text = text      # as the window holds it ("" for none)
        self.id = ident       # int; -1 for IDC_STATIC
        self.cls = cls        # window class named by the template
        self.rect = rect      # (x, y, cx, cy) in dialog units
        self.style = style    # the style expression as written, or ""

    def __repr__(self):
        return "Control(%s %r id=%d %s %r)" % (self.kind, self.text, self.id, self.cls, self.rect)


class Dialog:
    def __init__(self, name, rect, caption, style, font, controls):
        self.name = name
        self.rect = rect          # (x, y, cx, cy) in dialog units
        self.caption = caption
        self.style = style
        self.font = font          # (points, face)
        self.controls = controls  # in template order


def _unquote(token):
    escapes = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"'}
    text = token[1:-1].replace('""', '"')
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), text)


def _ids(header=DIALOG_IDS):
    ids = dict(WINDOWS_IDS)
    for line in Path(header).read_text().splitlines():
        m = re.match(r"\s*#define\s+(\w+)\s+(-?\d+)", line)
        if m:
            ids[m.group(1)] = int(m.group(2))
    return ids


def _number(token, ids):
    if re.fullmatch(r"-?\d+", token):
        return int(token)
    if token in ids:
        return ids[token]
    raise ValueError("unknown identifier %s" % token)


def _split_args(tokens):
    args, current = [], []
    for t in tokens:
        if t == ",":
            args.append(current)
            current = []
        else:
            current.append(t)
    args.append(current)
    return args


def dialog(name, script=RESOURCE_SCRIPT, header=DIALOG_IDS):
    """The template `name` of a resource script."""
    ids = _ids(header)
    text = Path(script).read_text(encoding="latin-1")
    text = re.sub(r"//[^\n]*", "", text)
    m = re.search(r"^\s*%s\s+DIALOG(?:EX)?\s+([^\n]*)\n(.*?)^BEGIN\s*$(.*?)^END\s*$" % re.escape(name),
                  text, re.S | re.M)
    if not m:
        raise KeyError("no dialog %s in %s" % (name, script))
    rect = tuple(int(v) for v in m.group(1).replace(",", " ").split()[:4])
    head = m.group(2)
    caption = re.search(r'^\s*CAPTION\s+("(?:[^"]|"")*")', head, re.M)
    style = re.search(r"^\s*STYLE\s+([^\n]*)", head, re.M)
    font = re.search(r'^\s*FONT\s+(\d+)\s*,\s*("(?:[^"]|"")*")', head, re.M)
    tokens = TOKEN.findall(m.group(3))
    statements, current = [], None
    for t in tokens:
        if t in KIND_CLASS:
            current = [t]
            statements.append(current)
        elif current is not None:
            current.append(t)
    controls = []
    for statement in statements:
        kind, args = statement[0], _split_args(statement[1:])
        if kind in NO_TEXT:
            args.insert(0, ['""'])
        label = _unquote(args[0][0]) if args[0] and args[0][0].startswith('"') else ""
        ident = _number(args[1][0], ids)
        if kind == "CONTROL":
            cls = _unquote(args[2][0])
            style_tokens = args[3]
            numbers = args[4:8]
        else:
            cls = KIND_CLASS[kind]
            numbers = args[2:6]
            style_tokens = args[6] if len(args) > 6 else []
        control_rect = tuple(_number(n[0], ids) if len(n) == 1 else -_number(n[1], ids)
                             for n in numbers)
        controls.append(Control(kind, label, ident, cls, control_rect, " ".join(style_tokens)))
    return Dialog(name, rect, _unquote(caption.group(1)) if caption else "",
                  style.group(1).strip() if style else "",
                  (int(font.group(1)), _unquote(font.group(2))) if font else None, controls)


def mul_div(a, b, c):
    """Windows' MulDiv: a*b/c rounded half away from zero."""
    product = a * b
    q, r = divmod(abs(product), c)
    if 2 * r >= c:
        q += 1
    return q if product >= 0 else -q


def base_units(dialog_template, client_size):
    """The dialog's base units (x, y), found from its client size: the only
    whole numbers that turn the template's size into that many pixels."""
    cx, cy = dialog_template.rect[2], dialog_template.rect[3]
    bx = [b for b in range(1, 64) if mul_div(cx, b, 4) == client_size[0]]
    by = [b for b in range(1, 128) if mul_div(cy, b, 8) == client_size[1]]
    if len(bx) != 1 or len(by) != 1:
        raise AssertionError("client size %r does not come from %r in whole base units"
                             % (client_size, dialog_template.rect[2:]))
    return bx[0], by[0]


def to_pixels(rect, units):
    """A template rectangle (x, y, cx, cy) in dialog units as the dialog
    manager places it: [left, top, right, bottom] in client pixels."""
    x = mul_div(rect[0], units[0], 4)
    y = mul_div(rect[1], units[1], 8)
    return [x, y, x + mul_div(rect[2], units[0], 4), y + mul_div(rect[3], units[1], 8)]
