// The menu configuration as JSON: every setting of the LoaderHeader and every
// entry in words, the look of the menu as its glyph cells and colours, so that
// a configuration written out and read back in gives the same image bytes.
//
//   {
//     "codepage":  936,                                    (the code page of the stored item texts)
//     "settings":  { "auxLba": 1, "highlightMode": "both", "highlightBackground": "DarkBlue", ... },
//     "entries":   [ { "partitionNumber": 0, "source": "pbr", "bootType": "PBR or PBR file",
//                      "hotkey": "1", "text": "Windows", "colour": "Green", ... }, ... ],
//     "nextDeviceHotkey": null,
//     "background": "default 1" | "default 2" | { "picture": "menu.bmp" }
//                   | { "title": {"cells": ..., "colours": ...}, "separator": ..., "footer": ... },
//     "digits":    { "cells": ..., "colours": ... }      (only when they differ from the shipped ones)
//   }
//
// Glyph cells are base64 of their 16-byte rows, colour bytes hexadecimal. The
// README describes every key. Pictures and item texts without cells are drawn
// by the graphics layer (graphics/look_plan.h) after reading.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "common/codepage.h"
#include "config/loader_image.h"

namespace tolvin {

// What reading a configuration leaves to be drawn: the parts that the JSON
// gave as cells are in the image already.
struct MenuLookPlan {
    enum class Background { Given, Default1, Default2, Picture };
    enum class Item { Given, Text, Picture };

    Background background = Background::Default1;
    std::string backgroundPicture;                       // a BMP file, for Background::Picture
    std::array<Item, kMaxOsEntries> items{};             // items[i - 1] for item i
    std::array<std::string, kMaxOsEntries> itemPictures; // a BMP file, for Item::Picture
    unsigned codepage = 0;                               // the code page the item texts were stored in
};

// The code page an export names when it is not told one: 936 when every
// stored item text is text of it and one is not plain ASCII (a menu made by
// the Chinese program), else 1252.
unsigned GuessedCodepage(const LoaderImage& image);

// The configuration of the image (its itemCount clamped into 2..9) as JSON
// text, two-space indented, ending with a line feed. The item texts are
// read in the code page, which the JSON names; a text whose bytes are no
// text of it is written as its bytes ("textBytes").
std::string ConfigToJson(const LoaderImage& image, const Codepage& codepage);

// Reads a configuration into image, which holds a fresh layout (the shipped
// code, settings and digit glyphs): the settings given replace the shipped
// ones, itemCount becomes the number of entries + 1, the entry table and the
// item records are rebuilt from the entries. Keys left out take the values of
// a new configuration. Item texts are stored in the code page the JSON names
// ("codepage"; without it 936 when a text holds a Chinese character, else
// 1252); a text the code page cannot represent, or longer than the field
// in it, is refused. On failure (not JSON, an unknown key, a wrong type, a
// value out of range or an unknown name) returns the failure with the key's
// path as detail and its allowed values as the text that follows; the image is
// then in no defined state and must not be used.
Failure ConfigFromJson(std::string_view text, LoaderImage& image, MenuLookPlan& plan);

}  // namespace tolvin
