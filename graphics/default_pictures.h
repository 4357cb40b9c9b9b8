// The two default menu pictures (bitmaps 101 and 102) in each language:
// 200 x 48, 16 colours, made by tools/make_default_pictures.py and kept in
// resources/, from where the build embeds them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/texts.h"
#include "graphics/canvas.h"

namespace tolvin {

enum DefaultPictureId : int { kDefaultPicture1 = 101, kDefaultPicture2 = 102 };

// The BMP file of a default picture; empty for an unknown id.
std::span<const std::uint8_t> DefaultPictureBmp(int id, Language language);

// The default picture decoded; null for an unknown id (failure says why).
std::unique_ptr<Canvas> LoadDefaultPicture(int id, Language language, Failure& failure);

}  // namespace tolvin
