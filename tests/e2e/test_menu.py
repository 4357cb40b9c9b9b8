"""Boot menu: the picture on screen, the keys, hotkeys, the countdown, hideMenu, defaultEntry."""

import struct
import time
import unittest

from bootlib import (COLUMNS, Machine, MenuModel, Workdir, cell_pixel_errors, compose, make_floppy,
                     payload_sector, seconds_for_ticks, write_sectors)

RUN_LBA = 1000
SAMPLES = 20          # tries at catching the countdown between two redraws
LAST_SELECTED, AUTO_BOOT, TIMEOUT_TICKS = 0x631, 0x627, 0x628


def with_rows(count):
    """Entries 1..count-1, each a one-sector run holding a payload "ROWn"."""
    settings = []
    for row in range(1, count):
        settings += [f"entry{row}.source=2", f"entry{row}.lba={RUN_LBA + row}", f"entry{row}.sectorCount=1",
                     f"entry{row}.partitionNumber=255"]
    return settings


def prepare_rows(disk, count):
    for row in range(1, count):
        write_sectors(disk, RUN_LBA + row, payload_sector(f"ROW{row}"))


def selected_row(m):
    return m.memory(LAST_SELECTED, 1)[0]


class MenuPictureTest(unittest.TestCase):
    def test_menu_cells_pixel_for_pixel(self):
        cases = [  # settings, selected row
            ({"itemCount": 3, "menuX": 6, "menuY": 3, "highlightMode": 3, "highlightBackground": 0x10,
              "highlightForeground": 15}, 1),
            ({"itemCount": 9, "menuX": 0, "menuY": 0, "highlightMode": 1, "highlightBackground": 0x40}, 9),
            ({"itemCount": 5, "menuX": 40, "menuY": 12, "highlightMode": 2, "highlightForeground": 14}, 2),
            ({"itemCount": 4, "menuX": 55, "menuY": 19, "highlightMode": 4}, 3),
            ({"itemCount": 4, "menuX": 10, "menuY": 5, "highlightMode": 0}, 2),
            ({"itemCount": 4, "menuX": 10, "menuY": 5, "highlightMode": 7}, 1),
        ]
        for settings, selected in cases:
            with self.subTest(**settings), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                image_file = w.file("image.bin")
                compose(disk, "autoBoot=0", f"defaultEntry={selected}",
                        *[f"{k}={v}" for k, v in settings.items()], file=image_file)
                with open(image_file, "rb") as f:
                    model = MenuModel(f.read(), selected=selected)
                with Machine(w, disk) as m:
                    m.wait_menu(model)
                    text = m.text_memory()
                    screen = m.screendump()
                self.assertEqual(screen[:2], (720, 400))
                for (row, column), (code, _, attribute) in model.cells.items():
                    offset = (row * COLUMNS + column) * 2
                    self.assertEqual((text[offset], text[offset + 1]), (code, attribute), f"cell {row},{column}")
                self.assertEqual(cell_pixel_errors(screen, model.cells, blink_mode=settings["highlightMode"] == 0),
                                 [])


class KeyTest(unittest.TestCase):
    def test_arrows_wrap_around_and_enter_boots_the_selection(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            prepare_rows(disk, 4)
            image_file = w.file("image.bin")
            compose(disk, "itemCount=4", "autoBoot=0", "defaultEntry=1", *with_rows(4), file=image_file)
            with open(image_file, "rb") as f:
                image = f.read()
            with Machine(w, disk) as m:
                m.wait_menu()
                for key, expected in (("up", 4), ("down", 1), ("right", 2), ("left", 1), ("down", 2),
                                      ("down", 3)):
                    m.send_key(key)
                    m.wait_for(lambda: selected_row(m) == expected, 5, f"row {expected} after {key}")
                model = MenuModel(image, selected=3)
                m.wait_menu(model)
                m.wait_for(lambda: m.text_memory()[((model.y + 3) * COLUMNS + model.x + 1) * 2 + 1]
                           == model.cells[(model.y + 3, model.x + 1)][2], 5, "the highlight on row 3")
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "ROW3")

    def test_keypad_enter_boots(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            prepare_rows(disk, 3)
            compose(disk, "itemCount=3", "autoBoot=0", "defaultEntry=2", *with_rows(3))
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key("kp_enter")
                self.assertEqual(m.wait_payload()["id"], "ROW2")

    def test_hotkeys(self):
        cases = [  # extra settings, keys, expected payload, selected row after the first key (or None)
            (["entry1.hotkey=0x0231", "entry2.hotkey=0x1E61", "entry3.hotkey=0x1E61"], ["a"], "ROW2", None),
            (["entry2.hotkey=0x1E61", "hotkeySelectsOnly=1"], ["a"], None, 2),
            (["entry4.hotkey=0x2D78"], ["x"], "NEXTDEV", None),     # slot N: the next-device row
            (["entry1.hotkey=0x0231"], ["ctrl", "pause"], "ROW2", None),   # Ctrl+Break gives key word 0
        ]
        for settings, keys, expected, selected in cases:
            with self.subTest(settings=settings), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                prepare_rows(disk, 4)
                floppy = make_floppy(w.file("next.img"), boot_sector=payload_sector("NEXTDEV"))
                compose(disk, "itemCount=4", "autoBoot=0", "defaultEntry=1", *with_rows(4), *settings)
                with Machine(w, disk, floppy=floppy, boot="ca") as m:
                    m.wait_menu()
                    m.send_key(*keys)
                    if expected:
                        self.assertEqual(m.wait_payload()["id"], expected)
                    else:
                        m.wait_for(lambda: selected_row(m) == selected, 5, f"row {selected}")
                        time.sleep(0.5)
                        self.assertFalse(m.payload_reported())
                        m.send_key("ret")
                        self.assertEqual(m.wait_payload()["id"], f"ROW{selected}")


class CountdownTest(unittest.TestCase):
    def countdown_digits_shown(self, m, image, model):
        """Stops the machine, checks the two digit cells against the ticks left.

        The loader redraws the digits all the time and loads their glyphs into
        the font on each pass. While the font is open for writing, the VGA maps
        no text memory (it reads as 0xFF throughout) and a glyph may be half
        written, so a sample caught in that moment is taken again."""
        row, column = model.y + model.selected, model.x + 26
        for _ in range(SAMPLES):
            m.qmp.execute("stop")
            try:
                ticks = struct.unpack("<H", m.memory(TIMEOUT_TICKS, 2))[0]
                screen = m.screendump()
                candidates = {seconds_for_ticks(ticks + late) for late in range(3)}   # drawn a tick or two ago
                results = {s: cell_pixel_errors(screen, model.countdown_cells(image, s)) for s in candidates}
                text = m.text_memory()
            finally:
                m.qmp.execute("cont")
            codes = (text[(row * COLUMNS + column) * 2], text[(row * COLUMNS + column + 1) * 2])
            if any(b != 0xFF for b in text) and [] in results.values():
                break
            time.sleep(0.05)
        self.assertEqual(codes, (0xFE, 0xFF))
        self.assertIn([], results.values(), f"countdown for {ticks} ticks: {results}")

    def test_countdown_shows_and_any_key_stops_it(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            prepare_rows(disk, 3)
            image_file = w.file("image.bin")
            compose(disk, "itemCount=3", "autoBoot=1", "timeoutTicks=1000", "defaultEntry=2", *with_rows(3),
                    file=image_file)
            with open(image_file, "rb") as f:
                image = f.read()
            model = MenuModel(image, selected=2)
            with Machine(w, disk) as m:
                m.wait_menu(model)
                m.wait_for(lambda: m.text_memory()[((model.y + 2) * COLUMNS + model.x + 26) * 2] == 0xFE, 5,
                           "the countdown")
                self.countdown_digits_shown(m, image, model)
                m.send_key("z")                               # no arrow, no Enter, no hotkey
                m.wait_for(lambda: m.memory(AUTO_BOOT, 1) == b"\x00", 5, "the countdown to stop")
                time.sleep(0.3)
                text = m.text_memory()
                offset = ((model.y + 2) * COLUMNS + model.x + 26) * 2
                self.assertEqual((text[offset], text[offset + 2]), (0x20, 0x20))
                self.assertTrue(m.cells_match_codes(model.cells))
                self.assertEqual(selected_row(m), 2)
                self.assertFalse(m.payload_reported())

    def test_nine_rows_share_the_countdown_codes_with_the_footer(self):
        # With 9 rows the footer ends on codes 0xFE and 0xFF: while the countdown
        # runs they show its digits; the redraw after a key gives the footer back.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            image_file = w.file("image.bin")
            compose(disk, "itemCount=9", "autoBoot=1", "timeoutTicks=1000", "defaultEntry=1", file=image_file)
            with open(image_file, "rb") as f:
                image = f.read()
            model = MenuModel(image, selected=1)
            footer_row = model.y + 10
            ends = [(footer_row, model.x + 23), (footer_row, model.x + 24)]
            self.assertEqual([model.cells[c][0] for c in ends], [0xFE, 0xFF])
            with Machine(w, disk) as m:
                m.wait_menu(model)
                m.wait_for(lambda: m.text_memory()[((model.y + 1) * COLUMNS + model.x + 26) * 2] == 0xFE, 5,
                           "the countdown")
                m.qmp.execute("stop")
                ticks = struct.unpack("<H", m.memory(TIMEOUT_TICKS, 2))[0]
                screen = m.screendump()
                m.qmp.execute("cont")
                matches = []
                for late in range(3):
                    digits = model.countdown_cells(image, seconds_for_ticks(ticks + late))
                    glyphs = [cell[1] for _, cell in sorted(digits.items())]
                    expected = {c: (model.cells[c][0], glyph, model.cells[c][2]) for c, glyph in zip(ends, glyphs)}
                    matches.append(cell_pixel_errors(screen, expected))
                self.assertIn([], matches)
                m.send_key("down")
                redrawn = MenuModel(image, selected=2)
                m.wait_for(lambda: selected_row(m) == 2, 5, "row 2")
                time.sleep(0.3)
                self.assertEqual(cell_pixel_errors(m.screendump(), redrawn.cells), [])

    def test_countdown_ends_with_a_boot(self):
        cases = [("timeoutTicks=20", "ROW2"), ("timeoutTicks=0", "ROW2")]
        for ticks, expected in cases:
            with self.subTest(ticks), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                prepare_rows(disk, 3)
                compose(disk, "itemCount=3", "autoBoot=1", ticks, "defaultEntry=2", *with_rows(3))
                with Machine(w, disk) as m:
                    self.assertEqual(m.wait_payload()["id"], expected)

    def test_hidden_menu(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            prepare_rows(disk, 3)
            compose(disk, "itemCount=3", "hideMenu=1", "autoBoot=1", "timeoutTicks=3000", "defaultEntry=1",
                    *with_rows(3))
            with Machine(w, disk) as m:
                m.wait_menu()
                time.sleep(0.3)
                text = m.text_memory()
                self.assertEqual(set(text[0::2]), {0x20})       # nothing drawn, no countdown
                m.send_key("down")
                m.wait_for(lambda: selected_row(m) == 2, 5, "row 2")
                self.assertEqual(set(m.text_memory()[0::2]), {0x20})
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "ROW2")


class DefaultEntryTest(unittest.TestCase):
    def test_starting_row(self):
        cases = [  # defaultEntry, stored lastSelected, starting row (itemCount 4)
            (255, 2, 2), (255, 0, 1), (255, 7, 1), (0, 3, 1), (4, 1, 4), (9, 1, 1), (3, 1, 3),
        ]
        for default, last, expected in cases:
            with self.subTest(defaultEntry=default, lastSelected=last), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                compose(disk, "itemCount=4", "autoBoot=0", f"defaultEntry={default}", f"lastSelected={last}")
                with Machine(w, disk) as m:
                    m.wait_menu()
                    self.assertEqual(selected_row(m), expected)


if __name__ == "__main__":
    unittest.main()
