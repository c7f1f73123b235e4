"""The registration for "Open with" and the default-programs settings under
Wine: written by the silent set-up for every archive type, taken or not, and
deleted by the quiet removal down to the application's own values. Wine's
shell reads none of these keys (nor UserChoice): they are checked as the
registry's contents."""
from harness import expect_equal, expect_text, reg_text

FOLDER = r"C:\Program Files\Ondavo"
EXE = r"C:\\Program Files\\Ondavo\\Ondavo.exe"
EXTENSIONS = (".oda", ".zip", ".cab", ".arj", ".lzh", ".lha", ".ace", ".tar", ".gz", ".tgz",
              ".uue", ".xxe", ".uu", ".bz2", ".tbz2", ".bz", ".tbz", ".jar", ".iso")
USER_CHOICE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.zip\UserChoice"

# Another program owns ".zip" and ".iso" and offers itself for ".zip" and
# ".cab" in "Open with"; the user chose it for ".zip" in the system's
# settings.
PRIOR_STATE = r"""
[HKEY_CLASSES_ROOT\.zip]
@="OtherZip.Archive"
[HKEY_CLASSES_ROOT\.zip\OpenWithProgids]
"OtherZip.Archive"=hex(0):
[HKEY_CLASSES_ROOT\.cab\OpenWithProgids]
"OtherZip.Archive"=hex(0):
[HKEY_CLASSES_ROOT\OtherZip.Archive]
@="Other program's archive"
[HKEY_CLASSES_ROOT\.iso]
@="OtherBurner.Image"
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.zip\UserChoice]
"Progid"="OtherZip.Archive"
"""

WATCHED = tuple(r"HKCR\%s" % e for e in EXTENSIONS) + (
    r"HKCR\Applications", r"HKLM\Software\RegisteredApplications", USER_CHOICE)


def class_of(ext):
    return "Ondavo.ZIP" if ext == ".zip" else "Ondavo"


def test_silent_setup_registers_every_type_and_the_quiet_removal_takes_back_only_its_own(sc):
    # given
    sc.reg_import(PRIOR_STATE)
    before = sc.reg_dump(*WATCHED)
    listed = "Ondavo.exe\r\nodanew.dat\r\nzipnew.dat\r\n"
    sc.install(files={"Ondavo.exe": sc.bin("Ondavo.exe"), "Uninstall.lst": listed})
    # when: the silent set-up
    expect_equal(0, sc.run("/setup /s").exit_code, "exit code of the set-up")
    sc.kill()  # the program group's folder window
    # then: every extension offers the application beside what it had,
    # ".iso" too, which stays another program's
    for ext in EXTENSIONS:
        others = ['"OtherZip.Archive"=hex(0):'] if ext in (".zip", ".cab") else []
        expect_text(reg_text(r"[HKCR\%s\OpenWithProgids]" % ext,
                             *sorted(others + ['"%s"=hex(0):' % class_of(ext)], key=str.lower)),
                    sc.reg_dump(r"HKCR\%s\OpenWithProgids" % ext), ext + " OpenWithProgids")
    assert "@=sz:OtherBurner.Image" in sc.reg_dump(r"HKCR\.iso"), ".iso taken over"
    by_name = sorted(EXTENSIONS, key=str.lower)
    expect_text(reg_text(
        r"[HKCR\Applications\Ondavo.exe]", '"FriendlyAppName"=sz:Ondavo archiver',
        r"[HKCR\Applications\Ondavo.exe\DefaultIcon]", "@=sz:%s,0" % EXE,
        r"[HKCR\Applications\Ondavo.exe\shell]", r"[HKCR\Applications\Ondavo.exe\shell\open]",
        r"[HKCR\Applications\Ondavo.exe\shell\open\command]", '@=sz:"%s" "%%1"' % EXE,
        r"[HKCR\Applications\Ondavo.exe\SupportedTypes]",
        *['"%s"=hex(0):' % ext for ext in by_name]),
        sc.reg_dump(r"HKCR\Applications\Ondavo.exe"), "the application's key")
    expect_text(reg_text(
        r"[HKLM\Software\Ondavo\Capabilities]",
        '"ApplicationDescription"=sz:Opens, creates and extracts archives',
        '"ApplicationIcon"=sz:%s,0' % EXE, '"ApplicationName"=sz:Ondavo archiver',
        r"[HKLM\Software\Ondavo\Capabilities\FileAssociations]",
        *['"%s"=sz:%s' % (ext, class_of(ext)) for ext in by_name]),
        sc.reg_dump(r"HKLM\Software\Ondavo\Capabilities"), "capabilities")
    assert r'"Ondavo"=sz:Software\\Ondavo\\Capabilities' in \
        sc.reg_dump(r"HKLM\Software\RegisteredApplications").splitlines(), "registered application"
    expect_text(reg_text("[%s]" % USER_CHOICE, '"Progid"=sz:OtherZip.Archive'),
                sc.reg_dump(USER_CHOICE), "the user's choice")
    # when: the quiet removal
    expect_equal(0, sc.run("/uninstall /s", cwd="C:\\").exit_code, "exit code of the removal")
    sc.wait_idle()
    # then: the other program's entries stay with their keys; the keys the
    # set-up made, and the application's, are gone
    expect_text(before, sc.reg_dump(*WATCHED), "the extensions and the lists")
    expect_text("", sc.reg_dump(r"HKLM\Software\Ondavo"), "the product's machine key")
