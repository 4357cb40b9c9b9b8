"""Installs and restores stopped at each of their writes: every state they leave
boots the old or the new choice or stops with the boot error, never a menu
made of two installs.

The states come from the core's own install and restore (tolvin_e2e_interrupt,
which fails the N-th sector write, or tears it: half of it lands). The disk is
boot-blank.img with the conventional MBR and a second, active partition:

  LBA 4096  partition 0 (inactive): PART0, booted only by a menu row that
            neither menu has (an empty entry of the older menu's table)
  LBA 6000  partition 1 (active): ACTIVE, what the conventional MBR boots
  LBA 3000  OLDMENU, the older menu's one row
  LBA 3100  NEWMENU, both rows of the newer menu, which starts on row 2

Each menu boots at once (no countdown). Identical disk states boot once.
"""

import hashlib
import subprocess
import unittest

import test_mbr
from bootlib import (BOOT_ERROR, Machine, Workdir, compose, interrupted, payload_sector, read_sectors,
                     set_table_entry, write_sectors)

PART0_START, ACTIVE_START = 4096, 6000
OLD_RUN, NEW_RUN = 3000, 3100
CHOICES = {"ACTIVE": "conventional", "OLDMENU": "old menu", "NEWMENU": "new menu"}
STOPPED = "boot error"

AT_ONCE = ["autoBoot=1", "timeoutTicks=0", "defaultEntry=255"]
OLD_MENU = ["itemCount=2", "lastSelected=1", *AT_ONCE,
            "entry1.source=2", f"entry1.lba={OLD_RUN}", "entry1.sectorCount=1", "entry1.partitionNumber=255"]
NEW_MENU = ["itemCount=3", "lastSelected=2", "menuX=8", *AT_ONCE] + [
    f"entry{n}.{field}" for n in (1, 2)
    for field in ("source=2", f"lba={NEW_RUN}", "sectorCount=1", "partitionNumber=255")]

# The sequence: install the older menu over the conventional MBR, the newer
# over the older, then restore each backup. Per operation: the faults and what
# the state each leaves must boot. A torn sector 0 between the conventional
# MBR and the loader (two different programs in one sector) is left out.
INSTALL_OLD = [("1", "conventional"), ("1short", "conventional"), ("2", "conventional"), ("none", "old menu")]
INSTALL_NEW = [("1", "old menu"),
               ("1short", "old menu"),    # the first half of the run is the same loader code
               ("2", STOPPED),            # the older sector 0 before the newer auxiliary part
               ("2short", "new menu"),    # sector 0 torn: its halves differ only in the settings
               ("none", "new menu")]
RESTORE_OLD = [("1", "new menu"), ("1short", "new menu"),
               ("2", STOPPED),            # the newer sector 0 before the older auxiliary part
               ("2short", "old menu"), ("none", "old menu")]
RESTORE_CONVENTIONAL = [("1", "old menu"),  # sector 0 first: it failed, nothing changed
                        ("2", "conventional"), ("2short", "conventional"), ("none", "conventional")]


def copy(source, target):
    subprocess.run(["cp", "--sparse=always", source, target], check=True)
    return target


def conventional_disk(w):
    disk = test_mbr.blank_disk(w, PART0_START)
    set_table_entry(disk, 0, 0, status=0x00)
    set_table_entry(disk, 0, 1, status=0x80, type_=0x83)
    test_mbr.set_start(disk, 1, ACTIVE_START)
    for lba, ident in ((PART0_START, "PART0"), (ACTIVE_START, "ACTIVE"), (OLD_RUN, "OLDMENU"), (NEW_RUN, "NEWMENU")):
        write_sectors(disk, lba, payload_sector(ident))
    return disk


def saved_image(w, name, settings):
    """A saved image of the menu, composed on a scratch disk."""
    path = w.file(name)
    compose(w.copy_fixture("boot-blank.img", "scratch.img"), *settings, file=path)
    return path


def start(w, disk):
    """What the disk boots: a choice of CHOICES, STOPPED, or what else reported."""
    with Machine(w, disk, geometry=test_mbr.GEOMETRY) as m:
        m.wait_for(lambda: m.payload_reported() or m.screen_contains(BOOT_ERROR), timeout=10,
                   what="a boot or the boot error")
        if m.payload_reported():
            ident = m.wait_payload()["id"]
            return CHOICES.get(ident, ident)
        return STOPPED if not m.menu_hooked() else "boot error after a menu"


class InterruptedWritesTest(unittest.TestCase):
    def test_every_state_boots_a_choice_or_stops(self):
        with Workdir() as w:
            booted = {}   # disk contents -> what they boot

            def run(name, before, faults, operation, *files):
                """The states the operation leaves from `before`; returns the finished disk."""
                finished = None
                for fault, expected in faults:
                    disk = copy(before, w.file(f"{name}-{fault}.img"))
                    interrupted(disk, fault, operation, *files)
                    key = hashlib.sha256(read_sectors(disk, 0, 64)).digest()
                    with self.subTest(operation=name, fault=fault):
                        if key not in booted:
                            booted[key] = start(w, copy(disk, w.file("booted.img")))
                        self.assertEqual(booted[key], expected)
                    if fault == "none":
                        finished = disk
                return finished

            base = copy(conventional_disk(w), w.file("base.img"))
            old_image = saved_image(w, "old.bin", OLD_MENU)
            new_image = saved_image(w, "new.bin", NEW_MENU)
            to_conventional, to_old = w.file("conventional.backup"), w.file("old.backup")

            with_old = run("install older menu", base, INSTALL_OLD, "install", old_image, to_conventional)
            with_new = run("install newer menu", with_old, INSTALL_NEW, "install", new_image, to_old)
            restored_old = run("restore older menu", with_new, RESTORE_OLD, "restore", to_old)
            restored_conventional = run("restore conventional MBR", with_old, RESTORE_CONVENTIONAL, "restore",
                                        to_conventional)
            # A finished restore gives back the very sectors the install overwrote.
            self.assertEqual(read_sectors(restored_old, 0, 64), read_sectors(with_old, 0, 64))
            self.assertEqual(read_sectors(restored_conventional, 0, 64), read_sectors(base, 0, 64))


if __name__ == "__main__":
    unittest.main()
