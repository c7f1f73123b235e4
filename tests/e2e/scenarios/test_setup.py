"""The set-up run's registry side under Wine: the silent set-up on each
family, and the setup dialogs driven by hand."""
import io
import zipfile

from harness import Scenario, expect_equal, expect_text, link_places, reg_text

CLSID = "{7C3A51E2-46B9-4F0D-8E27-93D1A6C40B58}"
FOLDER = r"C:\Program Files\Ondavo"
SETUP = "Ondavo Setup"
ITEMS = "Context menu items"
WINDOWS = r"HKLM\Software\Microsoft\Windows\CurrentVersion"

# Another program owns ".zip" (with a content type) and ".iso"; ".gz" has
# only a content type; ".tar" and ".tgz" have no key at all.
PRIOR_STATE = r'''
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
"Content Type"="application/x-zip-compressed"
[HKEY_CLASSES_ROOT\.iso]
@="OtherBurner.Image"
[HKEY_CLASSES_ROOT\.gz]
"Content Type"="application/x-gzip"
[-HKEY_CLASSES_ROOT\.tar]
[-HKEY_CLASSES_ROOT\.tgz]
'''

TYPE_ROWS = (".oda", ".zip", ".cab", ".arj", ".lzh", ".ace", ".tar", ".gz", ".uue", ".bz2", ".jar")
ALL_EXTENSIONS = (".oda", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".tar", ".gz", ".tgz",
                  ".uue", ".xxe", ".uu", ".bz2", ".tbz2", ".bz", ".tbz", ".jar")


def backup(ext, exist=0, kind="", content=""):
    """The product key's backup of an extension, with its choice for a row."""
    lines = [r"[HKCU\Software\Ondavo\Setup\%s]" % ext, '"Content"=sz:' + content,
             '"Exist"=dword:%08x' % exist]
    if ext in TYPE_ROWS:
        lines.append('"Set"=dword:00000001')
    return lines + ['"ShellNew"=sz:', '"Type"=sz:' + kind]


def expected_product_key():
    prior = {".zip": (1, "OtherZip.Archive", "application/x-zip-compressed"),
             ".gz": (1, "", "application/x-gzip")}
    lines = [r"[HKCU\Software\Ondavo]", r"[HKCU\Software\Ondavo\Setup]",
             '"CascadedMenu"=dword:00000000', '"MenuIcons"=dword:00000001',
             '"ShellExt"=dword:00000001']
    for ext in sorted(ALL_EXTENSIONS + (".rev",)):
        lines += backup(ext, *prior.get(ext, (0, "", "")))
    lines += [r"[HKCU\Software\Ondavo\Setup\Links]", '"Desktop"=dword:00000000',
              '"Programs"=dword:00000001', '"StartMenu"=dword:00000000']
    return reg_text(*lines)


def expected_class(name, title, icon):
    exe = r"C:\\Program Files\\Ondavo\\Ondavo.exe"
    return [r"[HKCR\%s]" % name, "@=sz:" + title, r"[HKCR\%s\DefaultIcon]" % name,
            "@=sz:%s,%d" % (exe, icon), r"[HKCR\%s\shell]" % name,
            r"[HKCR\%s\shell\open]" % name, r"[HKCR\%s\shell\open\command]" % name,
            '@=sz:"%s" "%%1"' % exe]


def handler(key, value):
    parts = key.split("\\")
    return [r"[HKCR\%s]" % "\\".join(parts[:i]) for i in range(2, len(parts))] + [
        r"[HKCR\%s]" % key, "@=sz:" + value]


def expected_classes():
    own = []
    for name, title in (("Ondavo", "Ondavo archive"), ("Ondavo.ZIP", "Ondavo ZIP archive")):
        own += expected_class(name, title, 0) + [
            r"[HKCR\%s\shellex]" % name,
            r"[HKCR\%s\shellex\ContextMenuHandlers]" % name,
            r"[HKCR\%s\shellex\ContextMenuHandlers\%s]" % (name, CLSID), "@=sz:",
            r"[HKCR\%s\shellex\DropHandler]" % name, "@=sz:" + CLSID,
            r"[HKCR\%s\shellex\PropertySheetHandlers]" % name,
            r"[HKCR\%s\shellex\PropertySheetHandlers\%s]" % (name, CLSID), "@=sz:"]
    own += expected_class("Ondavo.REV", "ODA recovery volume", 1)
    own += [r"[HKCR\CLSID\%s]" % CLSID, "@=sz:Ondavo",
            r"[HKCR\CLSID\%s\InProcServer32]" % CLSID,
            r"@=sz:C:\\Program Files\\Ondavo\\odaext.dll", '"ThreadingModel"=sz:Apartment']
    for key in (r"*\shellex\ContextMenuHandlers\Ondavo",):
        own += handler(key, CLSID)
    own += ([r"[HKCR\Folder\shellex]"] + handler(r"Folder\shellex\ContextMenuHandlers\Ondavo", CLSID)[1:]
            + handler(r"Folder\shellex\DragDropHandlers\Ondavo", CLSID)[1:])
    own += handler(r"Drive\shellex\DragDropHandlers\Ondavo", CLSID)
    own += ([r"[HKCR\Directory\shellex]"]
            + handler(r"Directory\shellex\ContextMenuHandlers\Ondavo", CLSID)[1:]
            + handler(r"Directory\shellex\DragDropHandlers\Ondavo", CLSID)[1:])
    own += handler(r"exefile\shellex\PropertySheetHandlers\%s" % CLSID, "")
    return reg_text(*own)


CLASS_KEYS = (r"HKCR\Ondavo", r"HKCR\Ondavo.ZIP", r"HKCR\Ondavo.REV", r"HKCR\CLSID\%s" % CLSID,
              r"HKCR\*\shellex", r"HKCR\Folder\shellex", r"HKCR\Drive\shellex",
              r"HKCR\Directory\shellex", r"HKCR\exefile\shellex")
MACHINE_KEYS = (WINDOWS + r"\App Paths\Ondavo.exe", WINDOWS + r"\Shell Extensions\Approved")


def given_prior_state(sc, version=None):
    if version:
        sc.set_windows_version(version)
    sc.install(files={"odaext.dll": b"MZ stand-in library"})
    sc.reg_import(PRIOR_STATE)


def test_silent_setup_writes_the_whole_registry(sc):
    given_prior_state(sc)
    result = sc.run("/setup /s")
    expect_equal(0, result.exit_code, "exit code")
    expect_text(expected_product_key(), sc.reg_dump(r"HKCU\Software\Ondavo"), "product key")
    # The machine's own copy of a backup, which users cannot change.
    expect_text(reg_text(
        r"[HKLM\Software\Ondavo\Setup\.zip]",
        '"Content"=sz:application/x-zip-compressed', '"Exist"=dword:00000001',
        '"NoClass"=dword:00000000', '"NoShellNew"=dword:00000001', '"ShellNew"=sz:',
        '"Type"=sz:OtherZip.Archive',
    ), sc.reg_dump(r"HKLM\Software\Ondavo\Setup\.zip"), "machine-wide backup of .zip")
    extensions = []
    for ext in ALL_EXTENSIONS:
        own = "Ondavo.ZIP" if ext == ".zip" else "Ondavo"
        extensions += [r"[HKCR\%s]" % ext, "@=sz:" + own,
                       r"[HKCR\%s\OpenWithProgids]" % ext, '"%s"=hex(0):' % own]
        if ext in (".oda", ".zip"):
            name = "odanew.dat" if ext == ".oda" else "zipnew.dat"
            extensions += [r"[HKCR\%s\ShellNew]" % ext,
                           r'"FileName"=sz:C:\\Program Files\\Ondavo\\' + name]
    extensions += [r"[HKCR\.iso]", "@=sz:OtherBurner.Image", r"[HKCR\.iso\OpenWithProgids]",
                   '"Ondavo"=hex(0):', r"[HKCR\.rev]", "@=sz:Ondavo.REV"]
    expect_text(reg_text(*extensions),
                sc.reg_dump(*[r"HKCR\%s" % e for e in ALL_EXTENSIONS + (".iso", ".rev")]),
                "extensions")
    volumes = sc.reg_dump(*[r"HKCR\.o%02d" % n for n in range(100)])
    expect_text(reg_text(*[line for n in range(30) for line in (r"[HKCR\.o%02d]" % n, "@=sz:Ondavo")]),
                volumes, "volume names (30 on the NT family)")
    expect_text(expected_classes(), sc.reg_dump(*CLASS_KEYS), "classes and handlers")
    expect_text(reg_text(
        r"[%s\App Paths\Ondavo.exe]" % WINDOWS,
        r"@=sz:C:\\Program Files\\Ondavo\\Ondavo.exe",
        r'"Path"=sz:C:\\Program Files\\Ondavo',
        r"[%s\Shell Extensions\Approved]" % WINDOWS,
        '"%s"=sz:Ondavo shell extension' % CLSID,
    ), sc.reg_dump(*MACHINE_KEYS), "machine entries")
    expect_equal(EMPTY_ODA, sc.read(FOLDER + r"\odanew.dat"), "odanew.dat")
    expect_equal(EMPTY_ZIP, sc.read(FOLDER + r"\zipnew.dat"), "zipnew.dat")


# ---- a silent set-up killed part-way -----------------------------------------------------------

UNINSTALL_KEY = WINDOWS + r"\Uninstall\Ondavo archiver"


def setup_state(sc):
    """What a silent set-up leaves: its registry, the installation folder with
    its files, and the links."""
    keys = ([r"HKCU\Software\Ondavo", UNINSTALL_KEY]
            + [r"HKCR\%s" % e for e in ALL_EXTENSIONS + (".iso", ".rev")]
            + [r"HKCR\.o%02d" % n for n in range(100)] + list(CLASS_KEYS) + list(MACHINE_KEYS))
    files = {path: sc.read(FOLDER + "\\" + path)
             for path in sc.listing(FOLDER) if not path.endswith("\\")}
    links = {place: sc.listing(path) if place.endswith("group") else sc.exists(path)
             for place, path in link_places(sc).items()}
    return sc.reg_dump(*keys), files, links


def given_links_stored(sc):
    """Every link chosen before: the set-up has more to do after its
    associations."""
    given_prior_state(sc)
    for name in ("Desktop", "StartMenu", "Programs"):
        sc.reg_add(r"HKCU\Software\Ondavo\Setup\Links", name, "1", "REG_DWORD")


def test_silent_setup_killed_part_way_and_run_again_equals_a_clean_one(sc):
    given_links_stored(sc)
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the clean set-up")
    sc.kill()  # the program group's folder window
    clean = setup_state(sc)

    # Killed as soon as the first template file is there (the associations
    # have begun), or the desktop link (the links have begun).
    moments = {
        "first template": lambda k: k.unix(FOLDER + r"\odanew.dat"),
        "desktop link": lambda k: k.unix(link_places(k)["desktop link"]),
    }
    for moment, path in moments.items():
        # On a busy machine the set-up may reach its end before the kill: try
        # again, in a fresh prefix.
        for attempt in range(3):
            name = "%s-%s-%d" % (sc.name, moment.replace(" ", "-"), attempt)
            with Scenario(name) as killed:
                given_links_stored(killed)
                marker = path(killed)  # looked up through Wine before the run
                run = killed.start("/setup /s")
                expect_equal(True, killed.kill_when(marker.exists, run), "killed at the %s" % moment)
                # The uninstall entry is the set-up's last write.
                if killed.reg_dump(UNINSTALL_KEY):
                    continue
                expect_equal(0, killed.run("/setup /s").exit_code, "exit code when run again")
                killed.kill()
                again = setup_state(killed)
                expect_text(clean[0], again[0], "registry after the %s" % moment)
                expect_equal(clean[1], again[1], "files after the %s" % moment)
                expect_equal(clean[2], again[2], "links after the %s" % moment)
                break
        else:
            raise AssertionError("three set-ups reached their end before the kill at the %s"
                                 % moment)


EMPTY_ODA = b"Oda!" + bytes.fromhex("1A0700CF907300000D00000000000000")
EMPTY_ZIP = bytes.fromhex("504B0506") + bytes(18)


def data_value(data):
    return '"Data"=hex:' + ",".join("%02x" % b for b in data)


def test_silent_setup_posing_as_win98(sc):
    # 4.10: a hundred volume names, templates as binary "Data" values, no files.
    given_prior_state(sc, "win98")
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    volumes = sc.reg_dump(*[r"HKCR\.o%02d" % n for n in range(100)])
    expect_text(reg_text(*[line for n in range(100) for line in (r"[HKCR\.o%02d]" % n, "@=sz:Ondavo")]),
                volumes, "volume names (100 on the 9x family)")
    expect_text(reg_text(r"[HKCR\.oda\ShellNew]", data_value(EMPTY_ODA),
                         r"[HKCR\.zip\ShellNew]", data_value(EMPTY_ZIP)),
                sc.reg_dump(r"HKCR\.oda\ShellNew", r"HKCR\.zip\ShellNew"), "templates")
    assert not sc.exists(FOLDER + r"\odanew.dat") and not sc.exists(FOLDER + r"\zipnew.dat")


def test_silent_setup_posing_as_winme(sc):
    # 4.90: template files beside the executable, named in "FileName".
    given_prior_state(sc, "winme")
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    expect_text(reg_text(r"[HKCR\.oda\ShellNew]", r'"FileName"=sz:C:\\Program Files\\Ondavo\\odanew.dat',
                         r"[HKCR\.zip\ShellNew]", r'"FileName"=sz:C:\\Program Files\\Ondavo\\zipnew.dat'),
                sc.reg_dump(r"HKCR\.oda\ShellNew", r"HKCR\.zip\ShellNew"), "templates")
    expect_equal(EMPTY_ODA, sc.read(FOLDER + r"\odanew.dat"), "odanew.dat")
    zipped = sc.read(FOLDER + r"\zipnew.dat")
    expect_equal(EMPTY_ZIP, zipped, "zipnew.dat")
    with zipfile.ZipFile(io.BytesIO(zipped)) as archive:  # a valid, empty archive
        expect_equal([], archive.namelist(), "entries of zipnew.dat")
        expect_equal(None, archive.testzip(), "damaged entry")
    # The 9x family takes a hundred volume names here too.
    assert sc.reg_dump(r"HKCR\.o99"), "no .o99"


def test_existing_template_is_not_rewritten(sc):
    given_prior_state(sc)
    sc.write(FOLDER + r"\zipnew.dat", b"the user's own template")
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code")
    expect_equal(b"the user's own template", sc.read(FOLDER + r"\zipnew.dat"), "zipnew.dat")


TYPE_BOXES = list(range(5101, 5113))


def open_setup(sc):
    run = sc.start("/setup")
    window = sc.wait_window(SETUP)
    return run, window


def checks(sc, window, ids):
    return [sc.get_check(window, i) for i in ids]


def enabled(sc, window, control_id):
    return sc.window_info(window, control_id)["enabled"]


def test_shell_box_disables_menu_boxes_and_select_all_ticks_types(sc):
    given_prior_state(sc)
    run, window = open_setup(sc)
    # ISO starts unticked: another program claims it.
    expect_equal([1] * 11 + [0], checks(sc, window, TYPE_BOXES), "type boxes at start")
    expect_equal([0, 0, 1, 1, 0, 1], checks(sc, window, range(5113, 5119)), "other boxes at start")
    sc.screenshot("setup-dialog")

    sc.set_check(window, 5117, 1)            # cascaded menus on
    sc.set_check(window, 5116, 0)            # shell integration off
    expect_equal([False, False], [enabled(sc, window, 5117), enabled(sc, window, 5118)],
                 "5117 and 5118 enabled without shell integration")
    expect_equal([1, 1], checks(sc, window, (5117, 5118)), "5117 and 5118 keep their ticks")
    sc.set_check(window, 5116, 1)
    expect_equal([True, True], [enabled(sc, window, 5117), enabled(sc, window, 5118)],
                 "5117 and 5118 enabled again")

    for box in (5101, 5106, 5112):
        sc.set_check(window, box, 0)
    sc.set_check(window, 5113, 0)
    sc.set_check(window, 5115, 0)
    sc.click(window, 5119)                   # Select all
    expect_equal([1] * 12, checks(sc, window, TYPE_BOXES), "type boxes after Select all")
    expect_equal([0, 0, 0, 1, 1, 1], checks(sc, window, range(5113, 5119)),
                 "other boxes after Select all")
    sc.close(window)
    expect_equal(0, run.wait().exit_code, "exit code")


def test_context_items_are_stored_even_when_setup_is_cancelled(sc):
    given_prior_state(sc)
    sc.reg_add(r"HKCU\Software\Ondavo\Setup\MenuItems", "EmailOpt", "0", "REG_DWORD")
    watched = CLASS_KEYS + MACHINE_KEYS + tuple(r"HKCR\%s" % e for e in ALL_EXTENSIONS + (".iso",))
    before = sc.reg_dump(*watched)
    run, window = open_setup(sc)
    sc.click(window, 5121)
    items = sc.wait_window(ITEMS)
    # A stored 0 shows clear; a missing value shows ticked.
    expect_equal([1] * 8 + [0], checks(sc, items, range(101, 110)), "items at start")
    expect_equal(False, sc.window_info(window)["enabled"], "setup dialog while the items are open")
    sc.screenshot("context-items")
    sc.set_check(items, 102, 0)
    sc.set_check(items, 109, 1)
    sc.click(items, 1)
    sc.wait_gone(ITEMS)
    sc.key(window, "esc")                    # cancel the setup dialog
    expect_equal(0, run.wait().exit_code, "exit code")
    names = ("ExtrTo", "ExtrHere", "Extr", "ExtrSep", "OpenSFX", "AddTo", "AddArc", "EmailArc",
             "EmailOpt")
    expect_text(reg_text(r"[HKCU\Software\Ondavo]", r"[HKCU\Software\Ondavo\Setup]",
                         r"[HKCU\Software\Ondavo\Setup\MenuItems]",
                         *sorted('"%s"=dword:%08x' % (n, 0 if n == "ExtrHere" else 1) for n in names)),
                sc.reg_dump(r"HKCU\Software\Ondavo"), "product key after cancel")
    expect_text(before, sc.reg_dump(*watched), "nothing else applied")
    assert sc.listing(FOLDER) == ["odaext.dll", "uninstall.exe"], sc.listing(FOLDER)


def test_context_items_cancel_stores_nothing(sc):
    sc.install()
    run, window = open_setup(sc)
    sc.click(window, 5121)
    items = sc.wait_window(ITEMS)
    sc.set_check(items, 101, 0)
    sc.click(items, 2)
    sc.wait_gone(ITEMS)
    sc.close(window)
    expect_equal(0, run.wait().exit_code, "exit code")
    expect_equal("", sc.reg_dump(r"HKCU\Software\Ondavo"), "product key")


def test_second_run_shows_the_stored_choices(sc):
    given_prior_state(sc)
    run, window = open_setup(sc)
    for box, state in ((5102, 0), (5107, 0), (5112, 1), (5114, 1), (5115, 0), (5118, 0)):
        sc.set_check(window, box, state)
    sc.click(window, 1)
    sc.wait_gone(window)
    done = sc.wait_window(SETUP)
    sc.click(done, 1)
    expect_equal(0, run.wait().exit_code, "exit code")
    # ZIP stays with its owner; ISO was taken over, but its choice is never
    # stored. Both offer Ondavo in "Open with".
    expect_text(reg_text(r"[HKCR\.zip]", "@=sz:OtherZip.Archive",
                         '"Content Type"=sz:application/x-zip-compressed',
                         r"[HKCR\.zip\OpenWithProgids]", '"Ondavo.ZIP"=hex(0):',
                         r"[HKCR\.iso]", "@=sz:Ondavo",
                         r"[HKCR\.iso\OpenWithProgids]", '"Ondavo"=hex(0):'),
                sc.reg_dump(r"HKCR\.zip", r"HKCR\.iso"), "extensions after the first run")
    assert '"Set"' not in sc.reg_dump(r"HKCU\Software\Ondavo\Setup\.iso"), "ISO choice stored"

    run, window = open_setup(sc)
    expect_equal([1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1], checks(sc, window, TYPE_BOXES), "types")
    expect_equal([0, 1, 0, 1, 0, 0], checks(sc, window, range(5113, 5119)), "other boxes")
    sc.close(window)
    expect_equal(0, run.wait().exit_code, "exit code")
