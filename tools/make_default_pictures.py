#!/usr/bin/env python3
"""Makes the default menu pictures, bitmaps 101 and 102, in English and in
Simplified Chinese: resources/bitmap<id>_<language>.bmp.

Each picture is 200 x 48 pixels, 4 bits per pixel with the standard 16-colour
palette, in three 16-pixel bands that the configurator cuts into glyph rows:

  y  0..15  title: a small icon and the words in dark blue on a blue field,
            with a drawing at the right (a landscape in 101, an eye in 102)
  y 16..31  middle: 8-pixel blue bars at both ends (the item borders) and,
            between them, a yellow icon and "Boot from next device" in green
  y 32..47  footer: "TOLVIN V0.1" in blue between chequered squares

At boot every 8 x 16 cell shows one colour on black: the colour of its last
lit pixel. The artwork is drawn for that: words on the blue field are ringed
with black so that they stay readable when the field and the words become one
colour, the middle band's words end before x 160 (the boot menu shows only 19
cells of that row), and the pictures at the right sit in their own cells.

The glyphs below were rendered once, monochrome, from DejaVu Sans (Latin) and
the WenQuanYi bitmap song face (Chinese) and are kept here as pixel rows, so
the output does not depend on the fonts installed. Running the script again
gives the same bytes.

usage: make_default_pictures.py [OUTDIR] [--png DIR] [--check]
  OUTDIR   where the .bmp files go (default: resources/ of this repository)
  --png    also write each picture enlarged four times as PNG, for looking at,
           with a second PNG of how the boot screen shows it
  --check  write nothing; fail when the files in OUTDIR differ from what this
           script makes
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 200, 48

# The standard Windows 16-colour palette, in its own order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (128, 128, 128),
    (192, 192, 192), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, BROWN, DARK_BLUE, DARK_PURPLE, DARK_CYAN, DARK_GRAY = range(8)
GRAY, RED, GREEN, YELLOW, BLUE, PURPLE, CYAN, WHITE = range(8, 16)

# DejaVu Sans Bold at 11 pixels, rendered monochrome: ascent 11, descent 3.
BOLD_11 = {
    ' ': (4, 0, 1, [
        '.',
    ]),
    '.': (4, 1, 2, [
        '##',
        '##',
    ]),
    '0': (8, 1, 8, [
        '.####.',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '.####.',
    ]),
    '1': (8, 1, 8, [
        '####..',
        '..##..',
        '..##..',
        '..##..',
        '..##..',
        '..##..',
        '..##..',
        '######',
    ]),
    'I': (4, 1, 8, [
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
    ]),
    'L': (7, 1, 8, [
        '##....',
        '##....',
        '##....',
        '##....',
        '##....',
        '##....',
        '##....',
        '######',
    ]),
    'N': (9, 1, 8, [
        '###..##',
        '###..##',
        '###..##',
        '##.#.##',
        '##.#.##',
        '##..###',
        '##..###',
        '##..###',
    ]),
    'O': (10, 1, 8, [
        '..####..',
        '.##..##.',
        '##....##',
        '##....##',
        '##....##',
        '##....##',
        '.##..##.',
        '..####..',
    ]),
    'S': (8, 1, 8, [
        '.####.',
        '##..#.',
        '##....',
        '#####.',
        '.#####',
        '....##',
        '#...##',
        '#####.',
    ]),
    'T': (8, 0, 8, [
        '########',
        '...##...',
        '...##...',
        '...##...',
        '...##...',
        '...##...',
        '...##...',
        '...##...',
    ]),
    'V': (8, 0, 8, [
        '##....##',
        '.##..##.',
        '.##..##.',
        '.##..##.',
        '..#..#..',
        '..####..',
        '..####..',
        '...##...',
    ]),
    'c': (7, 1, 6, [
        '.####',
        '##...',
        '##...',
        '##...',
        '##...',
        '.####',
    ]),
    'e': (8, 1, 6, [
        '.####.',
        '##..##',
        '######',
        '##....',
        '##....',
        '.#####',
    ]),
    'l': (4, 1, 9, [
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
        '##',
    ]),
    'm': (11, 1, 6, [
        '#########.',
        '##..##..##',
        '##..##..##',
        '##..##..##',
        '##..##..##',
        '##..##..##',
    ]),
    'n': (8, 1, 6, [
        '#####.',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
    ]),
    's': (7, 1, 6, [
        '.####',
        '##...',
        '####.',
        '.####',
        '...##',
        '####.',
    ]),
    't': (5, 0, 8, [
        '.##..',
        '.##..',
        '#####',
        '.##..',
        '.##..',
        '.##..',
        '.##..',
        '.####',
    ]),
    'u': (8, 1, 6, [
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '##..##',
        '.#####',
    ]),
}

# DejaVu Sans at 11 pixels, rendered monochrome: ascent 11, descent 3.
REGULAR_11 = {
    ' ': (4, 0, 1, [
        '.',
    ]),
    'B': (8, 1, 8, [
        '#####.',
        '#....#',
        '#....#',
        '#####.',
        '#....#',
        '#....#',
        '#....#',
        '#####.',
    ]),
    'c': (6, 1, 6, [
        '.###',
        '#...',
        '#...',
        '#...',
        '#...',
        '.###',
    ]),
    'd': (7, 1, 9, [
        '....#',
        '....#',
        '....#',
        '.####',
        '#...#',
        '#...#',
        '#...#',
        '#...#',
        '.####',
    ]),
    'e': (7, 1, 6, [
        '.###.',
        '#...#',
        '#####',
        '#....',
        '##..#',
        '.###.',
    ]),
    'f': (4, 0, 9, [
        '..##',
        '.#..',
        '.#..',
        '####',
        '.#..',
        '.#..',
        '.#..',
        '.#..',
        '.#..',
    ]),
    'i': (3, 1, 8, [
        '#',
        '.',
        '#',
        '#',
        '#',
        '#',
        '#',
        '#',
    ]),
    'm': (11, 1, 6, [
        '####.###.',
        '#...#...#',
        '#...#...#',
        '#...#...#',
        '#...#...#',
        '#...#...#',
    ]),
    'n': (7, 1, 6, [
        '####.',
        '#...#',
        '#...#',
        '#...#',
        '#...#',
        '#...#',
    ]),
    'o': (7, 1, 6, [
        '.###.',
        '#...#',
        '#...#',
        '#...#',
        '#...#',
        '.###.',
    ]),
    'r': (5, 1, 6, [
        '#.##',
        '##..',
        '#...',
        '#...',
        '#...',
        '#...',
    ]),
    't': (4, 0, 8, [
        '.#..',
        '.#..',
        '####',
        '.#..',
        '.#..',
        '.#..',
        '.#..',
        '.###',
    ]),
    'v': (6, 0, 6, [
        '#....#',
        '#....#',
        '.#..#.',
        '.#..#.',
        '..##..',
        '..##..',
    ]),
    'x': (6, 0, 6, [
        '#....#',
        '.#..#.',
        '..##..',
        '..##..',
        '.#..#.',
        '#....#',
    ]),
}

# WenQuanYi bitmap song, 9 points (12 pixels): ascent 12, descent 3.
CJK_12 = {
    '一': (12, 0, 10, [
        '...........',
        '...........',
        '...........',
        '...........',
        '.........#.',
        '###########',
        '...........',
        '...........',
        '...........',
        '...........',
        '...........',
    ]),
    '下': (12, 0, 10, [
        '...........',
        '###########',
        '.....#.....',
        '.....#.....',
        '.....##....',
        '.....#.#...',
        '.....#..#..',
        '.....#..#..',
        '.....#.....',
        '.....#.....',
        '.....#.....',
    ]),
    '从': (12, 0, 10, [
        '...#...#...',
        '...#...#...',
        '...#...#...',
        '...#...#...',
        '...#...#...',
        '...#...#...',
        '..#.#.#.#..',
        '..#.#.#.#..',
        '.#...#...#.',
        '#...#....#.',
        '...#......#',
    ]),
    '动': (12, 0, 10, [
        '.......#...',
        '.####..#...',
        '.......#...',
        '......#####',
        '######.#..#',
        '..#....#..#',
        '..#....#..#',
        '.#..#..#..#',
        '#####.#...#',
        '....#.#...#',
        '.....#..##.',
    ]),
    '单': (12, 0, 10, [
        '...#...#...',
        '....#.#....',
        '.#########.',
        '.#...#...#.',
        '.#########.',
        '.#...#...#.',
        '.#########.',
        '.....#.....',
        '###########',
        '.....#.....',
        '.....#.....',
    ]),
    '启': (12, 0, 10, [
        '.....#.....',
        '..########.',
        '..#......#.',
        '..#......#.',
        '..########.',
        '..#........',
        '..########.',
        '..##.....#.',
        '.#.#.....#.',
        '.#.#######.',
        '#..#.....#.',
    ]),
    '备': (12, 0, 10, [
        '...#.......',
        '...######..',
        '..##...#...',
        '.#..###....',
        '....#.##...',
        '..##....###',
        '#########..',
        '..#..#..#..',
        '..#######..',
        '..#..#..#..',
        '..#######..',
    ]),
    '择': (12, 0, 10, [
        '..#.#######',
        '..#...#..#.',
        '#####..##..',
        '..#...#..#.',
        '..#.##....#',
        '..##...#...',
        '.##..#####.',
        '#.#....#...',
        '..#.#######',
        '..#....#...',
        '###....#...',
    ]),
    '系': (12, 0, 10, [
        '.......###.',
        '.######....',
        '....#...#..',
        '..######...',
        '.....#.....',
        '....#...#..',
        '.#########.',
        '.....#...#.',
        '...#.#.#...',
        '..#..#..#..',
        '.#..##...#.',
    ]),
    '统': (12, 0, 10, [
        '..#....#...',
        '..#.#######',
        '.#....#....',
        '.#.#.#...#.',
        '###.#######',
        '..#...#.#.#',
        '.#....#.#..',
        '####..#.#..',
        '......#.#.#',
        '..##.#..#.#',
        '##..#...###',
    ]),
    '菜': (12, 0, 10, [
        '...#...#...',
        '###########',
        '...#...#...',
        '.......###.',
        '.######.#..',
        '..#.#...#..',
        '...#.#.#...',
        '###########',
        '...#.#.#...',
        '..#..#..#..',
        '##...#...##',
    ]),
    '设': (12, 0, 10, [
        '.#...####..',
        '..#..#..#..',
        '.....#..#..',
        '....#...###',
        '###........',
        '..#.######.',
        '..#..#...#.',
        '..#...#.#..',
        '..##...#...',
        '..#...#.#..',
        '...###...##',
    ]),
    '选': (12, 0, 10, [
        '.#...#.#...',
        '..#..#.#...',
        '..#..#####.',
        '....#..#...',
        '###.#######',
        '..#...#.#..',
        '..#...#.#.#',
        '..#..#..#.#',
        '..#.#....##',
        '.#.#.......',
        '#...#######',
    ]),
}


# Texts of the two languages.
# The ring around the title's words: all eight neighbours of a stroke for the
# Latin letters; only the four side neighbours for the denser Chinese
# characters, whose strokes would otherwise merge into one black mass.
RING_8 = [(dx, dy) for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
RING_4 = [(0, -1), (-1, 0), (1, 0), (0, 1)]
TEXTS = {
    "1033": {"title": ("OS select menu", BOLD_11, RING_8), "next": ("Boot from next device", REGULAR_11)},
    "2052": {"title": ("系统选择菜单", CJK_12, RING_4), "next": ("从下一设备启动", CJK_12)},
}
FOOTER = ("TOLVIN V0.1", BOLD_11)

TITLE_FIELD_RIGHT = 144      # the blue field ends where the drawing's cells begin
NEXT_ROW_TEXT_END = 160      # the boot menu shows the next-device row up to here


def new_picture():
    return [[BLACK] * WIDTH for _ in range(HEIGHT)]


def fill(pic, x0, y0, x1, y1, colour):
    """Fills x0 <= x < x1, y0 <= y < y1."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            pic[y][x] = colour


def text_pixels(font, text, x, baseline):
    """The lit pixels of a line of text whose pen starts at x; and the pen's end."""
    lit = set()
    for ch in text:
        advance, left, top, rows = font[ch]
        for r, row in enumerate(rows):
            for c, bit in enumerate(row):
                if bit == "#":
                    lit.add((x + left + c, baseline - top + r))
        x += advance
    return lit, x


def text_width(font, text):
    return sum(font[ch][0] for ch in text)


def draw_text(pic, font, text, x, baseline, colour, ring=None, ring_colour=BLACK):
    """Draws text; with ring (a list of offsets), the pixels at those offsets
    from the strokes take ring_colour first."""
    lit, end = text_pixels(font, text, x, baseline)
    for (px, py) in lit:
        for (dx, dy) in ring or []:
            if (px + dx, py + dy) not in lit:
                pic[py + dy][px + dx] = ring_colour
    for (px, py) in lit:
        pic[py][px] = colour
    return end


def draw_monitor_icon(pic):
    """A small computer screen at the title's left, outlined in black."""
    fill(pic, 2, 2, 15, 11, BLACK)          # outline
    fill(pic, 3, 3, 14, 10, CYAN)           # screen
    fill(pic, 4, 4, 6, 5, WHITE)            # a glint
    fill(pic, 7, 11, 10, 12, BLACK)         # neck
    fill(pic, 4, 12, 13, 14, BLACK)         # foot
    fill(pic, 5, 12, 12, 13, GRAY)


def draw_landscape(pic):
    """Two hills and the sun in the cells right of the field: each hill fills
    its own cells, the sun has a cell of its own."""
    def hill(left, right, peak_x, peak_y, colour, shade):
        for y in range(peak_y, 16):
            spread = (y - peak_y) * (right - left) // (2 * (15 - peak_y)) + 1
            for x in range(max(left, peak_x - spread), min(right, peak_x + spread + 1)):
                pic[y][x] = shade if x > peak_x else colour
    hill(144, 168, 155, 5, GREEN, DARK_GREEN)
    hill(176, 200, 188, 2, GREEN, DARK_GREEN)
    for y in range(2, 5):                    # snow on the higher peak
        for x in range(176, 200):
            if pic[y][x] != BLACK:
                pic[y][x] = WHITE
    sun = [".##.", "####", "####", ".##."]
    for r, row in enumerate(sun):
        for c, bit in enumerate(row):
            if bit == "#":
                pic[4 + r][170 + c] = YELLOW
    for (x, y) in ((168, 5), (175, 5), (171, 2), (172, 2), (171, 9), (172, 9), (168, 2), (175, 2),
                   (168, 8), (175, 8)):
        pic[y][x] = YELLOW                   # rays
    for x in range(169, 175):                # its light on the water below
        pic[14][x] = YELLOW if x % 2 else BLACK


def draw_eye(pic):
    """An eye in the cells right of the field: white lids, a cyan iris."""
    cx, cy = 172, 8
    for x in range(148, 197):
        d = abs(x - cx) / 24.0
        half = int(round(6 * (1 - d * d)))
        pic[cy - half][x] = WHITE
        pic[cy + half][x] = WHITE
    for y in range(cy - 5, cy + 6):
        for x in range(cx - 5, cx + 6):
            r2 = (x - cx) ** 2 + (y - cy) ** 2
            if r2 <= 4:
                pic[y][x] = BLACK
            elif r2 <= 22:
                pic[y][x] = CYAN
    pic[cy - 2][cx + 2] = WHITE              # a glint
    for x in (156, 164, 180, 188):           # lashes
        d = abs(x - cx) / 24.0
        pic[cy - int(round(6 * (1 - d * d))) - 1][x] = WHITE


def draw_arrow_icon(pic, top):
    """A yellow arrow pointing right: the next device."""
    fill(pic, 10, top + 6, 18, top + 10, YELLOW)
    for i in range(7):
        fill(pic, 17 + i, top + 2 + i, 18 + i, top + 14 - i, YELLOW)


def draw_chequered_square(pic, x, y, colour):
    for dy in range(14):
        for dx in range(14):
            if (dx // 2 + dy // 2) % 2 == 0:
                pic[y + dy][x + dx] = colour


def make_picture(number, language):
    pic = new_picture()
    texts = TEXTS[language]
    # Title band.
    fill(pic, 0, 1, TITLE_FIELD_RIGHT, 15, BLUE)
    draw_monitor_icon(pic)
    title, font, ring = texts["title"]
    draw_text(pic, font, title, 20, 12, DARK_BLUE, ring=ring)
    (draw_landscape if number == 101 else draw_eye)(pic)
    # Middle band: the item borders and the next-device row.
    fill(pic, 0, 16, 8, 32, BLUE)
    fill(pic, 192, 16, 200, 32, BLUE)
    draw_arrow_icon(pic, 16)
    text, font = texts["next"]
    end = draw_text(pic, font, text, 28, 16 + 12, GREEN)
    assert end <= NEXT_ROW_TEXT_END, "the next-device text reaches past the cells shown at boot"
    # Footer band.
    text, font = FOOTER
    draw_text(pic, font, text, (WIDTH - text_width(font, text)) // 2, 32 + 12, BLUE)
    for x, colour in ((8, DARK_GRAY), (24, GRAY), (40, WHITE), (144, WHITE), (160, GRAY), (176, DARK_GRAY)):
        draw_chequered_square(pic, x, 33, colour)
    return pic


def bmp_bytes(pic):
    """A 4-bit BMP: file header, 40-byte info header, 16-entry palette, rows bottom-up."""
    stride = (WIDTH * 4 + 31) // 32 * 4
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        row = bytearray(stride)
        for x in range(WIDTH):
            row[x // 2] |= pic[y][x] << (0 if x % 2 else 4)
        pixels += row
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 4, 0, len(pixels), 0, 0, 16, 16)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + bytes(pixels)


def as_at_boot(pic):
    """The picture as the boot screen shows it: every 8 x 16 cell in the
    colour of its last lit pixel (the first blank cells of a band black)."""
    out = new_picture()
    for band in range(0, HEIGHT, 16):
        colour = BLACK
        for cell in range(0, WIDTH, 8):
            for y in range(band, band + 16):
                for x in range(cell, cell + 8):
                    if pic[y][x] != BLACK:
                        colour = pic[y][x]
            for y in range(band, band + 16):
                for x in range(cell, cell + 8):
                    out[y][x] = colour if pic[y][x] != BLACK else BLACK
    return out


def png_bytes(pic, scale):
    raw = bytearray()
    for y in range(HEIGHT * scale):
        raw.append(0)
        for x in range(WIDTH * scale):
            raw += bytes(PALETTE[pic[y // scale][x // scale]])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH * scale, HEIGHT * scale, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main(argv):
    args = list(argv)
    check = "--check" in args
    if check:
        args.remove("--check")
    png_dir = None
    if "--png" in args:
        i = args.index("--png")
        png_dir = args[i + 1]
        del args[i:i + 2]
    out_dir = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    if not check:
        os.makedirs(out_dir, exist_ok=True)
    stale = []
    for language in ("1033", "2052"):
        for number in (101, 102):
            pic = make_picture(number, language)
            name = "bitmap%d_%s" % (number, language)
            path = os.path.join(out_dir, name + ".bmp")
            if check:
                try:
                    with open(path, "rb") as f:
                        if f.read() != bmp_bytes(pic):
                            stale.append(path)
                except FileNotFoundError:
                    stale.append(path)
                continue
            with open(path, "wb") as f:
                f.write(bmp_bytes(pic))
            if png_dir:
                os.makedirs(png_dir, exist_ok=True)
                with open(os.path.join(png_dir, name + ".png"), "wb") as f:
                    f.write(png_bytes(pic, 4))
                with open(os.path.join(png_dir, name + "_boot.png"), "wb") as f:
                    f.write(png_bytes(as_at_boot(pic), 4))
    if stale:
        print("not what make_default_pictures.py makes: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
