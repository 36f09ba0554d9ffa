// TrueType faces rasterized with SDL2_ttf into the Font atlases the Canvas draws with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/image.h"

namespace korv::platform {

// Every printable ASCII and Latin-1 character plus the symbols the on-screen keyboard and
// the game's texts use, at `pt` points, white with the coverage in alpha (the Canvas tints
// it); with `name_letters` also the Latin, Greek and Cyrillic letters a hardware keyboard
// may type into a name. The bytes are only read during the call. A face that fails to load
// gives an empty font.
Font rasterize_font(const std::uint8_t* data, std::size_t size, int pt, const std::string& name,
                    bool name_letters = false);

}  // namespace korv::platform
