"""Translated texts, scaled dialogs and right-to-left layout under Wine, from
the sample language files and a language library marked right to left."""
import re
import zlib

from harness import REPO, expect_equal, expect_text, rc

FOLDER = r"C:\Program Files\Ondavo"
EXE = FOLDER + r"\uninstall.exe"
LNG = FOLDER + r"\uninstall.lng"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
LAYOUT_RTL = 0x00400000
IDOK, IDCANCEL, IDC_CONTEXT_ITEMS = 1, 2, 5121
SM_CYDLGFRAME = 8
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}


def language_file(name):
    """The sample file's bytes and its translations by key, read as the
    executable reads them (cp1252 texts, escapes, the line's last quote)."""
    data = (REPO / "resources" / "lang" / name).read_bytes()
    section = data[data.index(b"***messages**"):][:65536].decode("cp1252")
    entries = {}
    for line in re.split(r"[\r\n]+", section):
        # An escaped line end belongs to its line.
        line = re.sub(r'\\(["\\nrt])', lambda m: ESCAPES[m.group(1)], line)
        if re.match(r'[0-9a-f]{8}="', line) and line.rfind('"') >= 10:
            entries.setdefault(line[:8], line[10:line.rfind('"')])
    return data, entries


def key(prefix_context_text):
    return "%08x" % (zlib.crc32(prefix_context_text.encode("cp1252")) & 0xFFFFFFFF)


def english_string(ident):
    header = (REPO / "resources" / "StringTable.h").read_text()
    return re.search(r'#define ODA_STR_%d "([^"]*)"' % ident, header).group(1)


def string(entries, ident):
    text = english_string(ident)
    return entries.get(key("s" + text), text)


def dialog_text(entries, dialog, text):
    return entries.get(key("$" + dialog + text), text) if text else text


def expect_translated_dialog(sc, window, name, entries):
    """Caption and every control text are the file's translations of the
    template's texts; empty texts stay empty."""
    template = rc.dialog(name)
    info = sc.window_info(window)
    expect_equal(dialog_text(entries, name, template.caption), info["text"], name + " caption")
    controls = sc.controls(window)
    expect_equal(len(template.controls), len(controls), name + " controls")
    want = [dialog_text(entries, name, c.text) for c in template.controls if c.text]
    got = [g["text"] for c, g in zip(template.controls, controls) if c.text]
    expect_text("\n".join(map(repr, want)), "\n".join(map(repr, got)), name + " control texts")
    return info, controls


def truncated(a, percent):
    """a * percent / 100 in 32-bit arithmetic, divided toward zero."""
    q = abs(a * percent) // 100
    return q if a * percent >= 0 else -q


def size_of(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


def test_pseudo_translates_the_warning_box(sc):
    data, entries = language_file("pseudo.lng")
    sc.install(files={"uninstall.lng": data})
    run = sc.start("/warning")
    box = sc.wait_window(string(entries, 5104))
    expected = string(entries, 5105) + "\n" + string(entries, 5106).replace("%s", EXE)
    assert expected != "Uninstall completed\nYou should delete %s manually" % EXE
    expect_text(expected, sc.message_box_text(box), "message of the box")
    sc.screenshot("warning-pseudo")
    sc.click(box, IDOK)
    expect_equal(0, run.wait(20).exit_code, "exit code")


def test_pseudo_translates_and_scales_every_dialog(sc):
    data, entries = language_file("pseudo.lng")
    sc.install()

    # Without a language file: the template's texts and size, left to right.
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    english = sc.window_info(dialog)
    english_controls = sc.controls(dialog)
    assert not int(english["exstyle"], 16) & LAYOUT_RTL, english
    sc.screenshot("setupdlg-english")
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")

    sc.write(LNG, data)
    run = sc.start("/setup")
    dialog = sc.wait_window(dialog_text(entries, "SETUPDLG", "Ondavo Setup"), cls="#32770")
    pseudo, controls = expect_translated_dialog(sc, dialog, "SETUPDLG", entries)
    sc.screenshot("setupdlg-pseudo")

    # The scale entry 125*115 widens the client area by a quarter and
    # heightens it by 15 %; the frame keeps its size and the window its place.
    w0, h0 = size_of(english["rect"])
    cw, ch = english["client_size"]
    fw, fh = w0 + 1 - cw, h0 + 1 - ch
    expect_equal((truncated(cw, 125) + fw, truncated(ch, 115) + fh), size_of(pseudo["rect"]),
                 "size of the scaled window")
    expect_equal(english["rect"][:2], pseudo["rect"][:2], "place of the window")

    # Every control moves and grows by the same percentages; its place is
    # measured from the top of the frame less the system's dialog frame height.
    left, top = english["rect"][:2]
    dialog_frame = sc.system_metric(SM_CYDLGFRAME)
    assert dialog_frame > 0, "a frame height of 0 would not show the subtraction"
    for before, after in zip(english_controls, controls):
        x, y, right, bottom = after["client_rect"]
        r = before["rect"]
        expect_equal((truncated(r[0] - left - fw // 2, 125),
                      truncated(r[1] - top - (fh - dialog_frame), 115),
                      truncated(r[2] - r[0] + 1, 125), truncated(r[3] - r[1] + 1, 115)),
                     (x, y, right - x, bottom - y),
                     "place and size of control %d %r" % (before["id"], before["text"]))

    # The context-menu items dialog, opened from the setup dialog.
    sc.click(dialog, IDC_CONTEXT_ITEMS)
    items = sc.wait_window(dialog_text(entries, "CONTEXTITEMS", "Context menu items"),
                           cls="#32770")
    expect_translated_dialog(sc, items, "CONTEXTITEMS", entries)
    sc.screenshot("contextitems-pseudo")
    sc.click(items, IDCANCEL)
    sc.wait_gone(items)

    # OK applies the set-up; the completion dialog follows, translated too.
    sc.click(dialog, IDOK)
    done = sc.wait_window(dialog_text(entries, "DONEDLG", "Ondavo Setup"), cls="#32770", timeout=60)
    expect_translated_dialog(sc, done, "DONEDLG", entries)
    sc.screenshot("donedlg-pseudo")

    # The uninstall entry shows the translated name under the English key.
    entry = sc.reg_dump(UNINSTALL_KEY + "\\" + english_string(5101))
    display = [line for line in entry.splitlines() if line.startswith('"DisplayName"=')]
    expect_equal(['"DisplayName"=sz:' + string(entries, 5101)], display, "DisplayName")
    assert string(entries, 5101) != english_string(5101)

    sc.click(done, IDOK)
    expect_equal(0, run.wait(30).exit_code, "exit code after Done")


def test_a_scale_of_nothing_leaves_the_dialog_as_it_is(sc):
    sc.install()
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    english = sc.window_info(dialog)
    english_controls = sc.controls(dialog)
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")

    # 0 and less would give controls without a size: both count as 100.
    sc.write(LNG, '***messages***\r\n%s="0*-50"\r\n' % key("$SETUPDLG"))
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    expect_equal(english["rect"], sc.window_info(dialog)["rect"], "the window")
    expect_equal([c["rect"] for c in english_controls], [c["rect"] for c in sc.controls(dialog)],
                 "the controls")
    sc.screenshot("setupdlg-scale-0")
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")


def test_right_to_left_file_mirrors_every_dialog(sc):
    data, entries = language_file("rtl.lng")
    assert entries[key("$LTRLTR")] == "RTL"
    sc.install(files={"uninstall.lng": data})
    run = sc.start("/setup")
    dialog = sc.wait_window(dialog_text(entries, "SETUPDLG", "Ondavo Setup"), cls="#32770")
    info, controls = expect_translated_dialog(sc, dialog, "SETUPDLG", entries)
    assert int(info["exstyle"], 16) & LAYOUT_RTL, info
    sc.screenshot("setupdlg-rtl")

    sc.click(dialog, IDC_CONTEXT_ITEMS)
    items = sc.wait_window(dialog_text(entries, "CONTEXTITEMS", "Context menu items"),
                           cls="#32770")
    info, _ = expect_translated_dialog(sc, items, "CONTEXTITEMS", entries)
    assert int(info["exstyle"], 16) & LAYOUT_RTL, info
    sc.screenshot("contextitems-rtl")
    sc.click(items, IDCANCEL)
    sc.wait_gone(items)

    sc.click(dialog, IDOK)
    done = sc.wait_window(dialog_text(entries, "DONEDLG", "Ondavo Setup"), cls="#32770", timeout=60)
    info, _ = expect_translated_dialog(sc, done, "DONEDLG", entries)
    assert int(info["exstyle"], 16) & LAYOUT_RTL, info
    sc.screenshot("donedlg-rtl")
    sc.click(done, IDOK)
    expect_equal(0, run.wait(30).exit_code, "exit code after Done")


def test_library_marked_right_to_left_without_a_file(sc):
    # The library's dialog resource RTL alone turns the layout; its dialogs
    # and strings are the executable's own, untranslated.
    sc.install(files={"odalng.dll": sc.bin("rtl/odalng.dll")})
    run = sc.start("/setup")
    dialog = sc.wait_window("Ondavo Setup", cls="#32770")
    info, _ = expect_translated_dialog(sc, dialog, "SETUPDLG", {})
    assert int(info["exstyle"], 16) & LAYOUT_RTL, info
    sc.screenshot("setupdlg-rtl-library")
    sc.click(dialog, IDC_CONTEXT_ITEMS)
    items = sc.wait_window("Context menu items", cls="#32770")
    assert int(sc.window_info(items)["exstyle"], 16) & LAYOUT_RTL
    sc.click(items, IDCANCEL)
    sc.wait_gone(items)
    sc.key(dialog, "esc")
    expect_equal(0, run.wait(20).exit_code, "exit code after cancel")
